/*
 * Builds a page for a section that has no screen to show: a card with the section's badge, its
 * name and a line saying it is not available yet. Everything specific to the section comes from
 * its entry (label, icon and colour), so one class serves any section it is given. The page is put
 * together once in the constructor and holds no state that changes afterwards.
 */
#include "screens/placeholder/seccion_pendiente_screen.h"

#include "core/navigation/app_scaffold.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The section's icon on a round tint of its colour.
class SectionBadge : public QWidget {
public:
    SectionBadge(const QString& icon, QRgb color, QWidget* parent) : QWidget(parent), _icon(icon), _color(color)
    {
        setFixedSize(72, 72);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::withOpacity(_color, 0.13));
        p.drawEllipse(rect());
        // The inset is tied to the fixed size of 72: taking 18 off each side leaves a 36 by 36
        // icon centred in the circle. Change one and the other has to follow.
        paintMaterialIcon(p, QRectF(rect()).adjusted(18, 18, -18, -18), _icon, QColor::fromRgba(_color));
    }

private:
    QString _icon;
    QRgb _color;
};

} // namespace

SeccionPendienteScreen::SeccionPendienteScreen(ProviderContainer& container, AppSection section, QWidget* parent)
    : QWidget(parent), _section(section)
{
    const AppSectionEntry entry = appSectionEntry(section);
    // The section's key is part of the object name, so the pages of two sections can be told apart
    // when looked up by name.
    setObjectName(QStringLiteral("seccionPendiente_") + appSectionKey(section));

    auto* body = new QWidget;
    auto* centre = new QVBoxLayout(body);
    centre->setContentsMargins(24, 24, 24, 24);
    centre->addStretch(1);

    auto* card = new QFrame(body);
    card->setProperty("card", true);
    card->setMaximumWidth(460);
    // The Maximum policy stops the card from growing taller than its contents ask for, which
    // leaves the spare height to the stretches around it.
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(10);
    column->addWidget(new SectionBadge(entry.icon, entry.color, card), 0, Qt::AlignHCenter);
    column->addSpacing(6);
    auto* titulo = new QLabel(entry.label, card);
    titulo->setObjectName(QStringLiteral("seccionPendienteTitulo"));
    titulo->setFont(AppTheme::font(22, QFont::Bold));
    titulo->setAlignment(Qt::AlignCenter);
    column->addWidget(titulo);
    auto* texto = new QLabel(QStringLiteral("Esta sección todavía no está disponible."), card);
    texto->setFont(AppTheme::font(15));
    texto->setAlignment(Qt::AlignCenter);
    texto->setWordWrap(true);
    QPalette tp = texto->palette();
    tp.setColor(QPalette::WindowText, QColor::fromRgba(AppColors::slate));
    texto->setPalette(tp);
    column->addWidget(texto);
    // The card takes up to its maximum width; the stretches share what is left.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(card, 100);
    row->addStretch(1);
    centre->addLayout(row);
    // With one part of stretch above and two below, the card sits above the middle: of 300 spare
    // pixels, 100 go over it and 200 under it.
    centre->addStretch(2);

    _scaffold = new AppScaffold(container, {.title = entry.label, .body = body, .section = section});
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(_scaffold);
}
