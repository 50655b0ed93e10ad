#include "screens/home/home_top_bar.h"

#include "core/breakpoints/breakpoints.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "core/widgets/company_title.h"
#include "models/user_model.h"
#include "screens/home/widgets/live_clock.h"
#include "screens/home/widgets/sync_status_indicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

// A round badge with the user's initials.
class HomeTopBar::Avatar : public QWidget {
public:
    explicit Avatar(QWidget* parent) : QWidget(parent) { setFixedSize(36, 36); }
    void setName(const QString& name)
    {
        QString initials;
        for (const QString& part : name.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            initials += part.at(0).toUpper();
            if (initials.size() == 2)
                break;
        }
        _initials = initials;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(AppColors::indigo));
        p.drawEllipse(rect());
        p.setPen(Qt::white);
        p.setFont(AppTheme::font(14, QFont::Bold));
        p.drawText(rect(), Qt::AlignCenter, _initials);
    }

private:
    QString _initials;
};

namespace {
constexpr int kClockSizeWide = 13;
constexpr int kClockSizeNarrow = 12;
} // namespace

HomeTopBar::HomeTopBar(ProviderContainer& container, const UserModel* user, std::function<void()> onSignOut,
                       QWidget* parent)
    : QFrame(parent), _onSignOut(std::move(onSignOut))
{
    setObjectName(QStringLiteral("homeTopBar"));
    setFixedHeight(64);

    auto* row = _row = new QHBoxLayout(this);
    row->setSpacing(0);
    row->addWidget(new CompanyTitle(32, 14, false, this));
    row->addSpacing(12);

    auto* negocio = new QVBoxLayout;
    negocio->setSpacing(0);
    _negocio = new QLabel(this);
    _negocio->setObjectName(QStringLiteral("homeTopBarNegocio"));
    _negocio->setFont(AppTheme::font(17, QFont::Bold));
    auto* producto = _producto = new QLabel(QStringLiteral("Ordavio"), this);
    producto->setFont(AppTheme::font(12));
    for (QLabel* l : {_negocio, producto})
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    negocio->addStretch(1);
    negocio->addWidget(_negocio);
    negocio->addWidget(producto);
    negocio->addStretch(1);
    row->addLayout(negocio, 1);
    row->addSpacing(12);

    _clock = new LiveClock(kClockSizeWide, Qt::AlignRight, {}, this);
    _clock->setTextColor(QColor::fromRgba(AppColors::lavender));
    _indicator = new SyncStatusIndicator(container, this);
    // The count is painted in the palette's text colour; on the dark bar it must be light.
    QPalette ip = _indicator->palette();
    ip.setColor(QPalette::WindowText, QColor::fromRgba(AppColors::white));
    _indicator->setPalette(ip);
    _rule = new QFrame(this);
    _rule->setObjectName(QStringLiteral("homeTopBarRule"));
    _rule->setFixedSize(1, 32);
    _rule->setStyleSheet(QStringLiteral("background: %1; border: none;")
                             .arg(AppColors::withOpacity(AppColors::lavender, 0.3).name(QColor::HexArgb)));
    _status = new QHBoxLayout;
    _status->setSpacing(0);
    row->addLayout(_status);

    _usuario = new QWidget(this);
    auto* usuario = new QHBoxLayout(_usuario);
    usuario->setContentsMargins(0, 0, 0, 0);
    usuario->setSpacing(10);
    _avatar = new Avatar(_usuario);
    usuario->addWidget(_avatar);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(0);
    _nombre = new QLabel(_usuario);
    _nombre->setObjectName(QStringLiteral("homeTopBarNombre"));
    _nombre->setFont(AppTheme::font(14, QFont::Bold));
    _rol = new QLabel(_usuario);
    _rol->setObjectName(QStringLiteral("homeTopBarRol"));
    _rol->setFont(AppTheme::font(12));
    textos->addStretch(1);
    textos->addWidget(_nombre);
    textos->addWidget(_rol);
    textos->addStretch(1);
    usuario->addLayout(textos);
    row->addWidget(_usuario);
    row->addSpacing(16);

    _salir = new QToolButton(this);
    _salir->setObjectName(QStringLiteral("cerrarSesionButton"));
    _salir->setToolTip(QStringLiteral("Cerrar sesión"));
    _salir->setAccessibleName(QStringLiteral("Cerrar sesión"));
    _salir->setIcon(materialIcon(QStringLiteral("logout"), 22, QColor::fromRgba(AppColors::lavender)));
    _salir->setIconSize(QSize(22, 22));
    _salir->setFixedSize(40, 40);
    _salir->setCursor(Qt::PointingHandCursor);
    connect(_salir, &QToolButton::clicked, this, [this] {
        if (_onSignOut)
            _onSignOut();
    });
    row->addWidget(_salir);

    producto->setProperty("secondary", true);
    _rol->setProperty("secondary", true);
    setUser(user);
    placeStatus();
}

void HomeTopBar::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    applyWidth();
}

void HomeTopBar::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    applyWidth();
}

void HomeTopBar::applyWidth()
{
    const bool wide = esVentanaAncha(this);
    if (wide == _wide)
        return;
    _wide = wide;
    placeStatus();
}

// Wide: clock, indicator, a rule before the user. Narrow: indicator then clock, no rule.
void HomeTopBar::placeStatus()
{
    while (QLayoutItem* item = _status->takeAt(0))
        delete item; // only the layout items: the widgets stay children of the bar
    _row->setContentsMargins(_wide ? 24 : 16, 0, _wide ? 16 : 8, 0);
    _clock->setTextSize(_wide ? kClockSizeWide : kClockSizeNarrow);
    if (_wide) {
        _status->addWidget(_clock, 0, Qt::AlignVCenter);
        _status->addSpacing(12);
        _status->addWidget(_indicator, 0, Qt::AlignVCenter);
        _status->addSpacing(16);
        _status->addWidget(_rule, 0, Qt::AlignVCenter);
        _status->addSpacing(24);
    } else {
        _status->addWidget(_indicator, 0, Qt::AlignVCenter);
        _status->addSpacing(8);
        _status->addWidget(_clock, 0, Qt::AlignVCenter);
        _status->addSpacing(16);
    }
    _rule->setVisible(_wide && _usuario->isVisibleTo(this));
}

void HomeTopBar::setUser(const UserModel* user)
{
    const bool conNegocio = user && user->nombreComercio && !user->nombreComercio->isEmpty();
    _negocio->setText(conNegocio ? *user->nombreComercio : QStringLiteral("Ordavio"));
    _producto->setVisible(conNegocio);
    _usuario->setVisible(user != nullptr);
    _salir->setVisible(user != nullptr);
    _rule->setVisible(_wide && user != nullptr);
    if (!user)
        return;
    _nombre->setText(user->name);
    _rol->setText(user->displayRole());
    _rol->setVisible(!user->displayRole().isEmpty());
    _avatar->setName(user->name);
}
