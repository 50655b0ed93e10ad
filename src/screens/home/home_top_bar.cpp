/*
 * Lays the top bar out as one row or three, depending on the window width, and fills it with the
 * signed-in user's data. The constructor creates the lasting widgets, setUser copies what is
 * needed from the user, and build arranges everything, making the mark and the avatar anew at the
 * layout's size. Resize and show events go through applyWidth, which rebuilds only when the wide
 * state flips. showUser and build call each other; the visibility of the business block is what
 * ends that exchange.
 */
#include "screens/home/home_top_bar.h"

#include "core/breakpoints/breakpoints.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "core/widgets/company_title.h"
#include "models/user_model.h"
#include "screens/home/widgets/live_clock.h"
#include "screens/home/widgets/sync_status_indicator.h"
#include "screens/home/widgets/user_avatar.h"
#include "screens/notificaciones/notificaciones_boton.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kClockSizeWide = 13;
constexpr int kClockSizeNarrow = 12;

// A label that cuts its text with an ellipsis instead of growing past its room.
class TextoRecortado : public QLabel {
public:
    using QLabel::QLabel;
    // Keeps the full text apart from what is painted, so the tooltip can show it whole; setText
    // keeps QLabel's own text() in step, and updateGeometry tells the layout that the size hint
    // changed.
    void setFullText(const QString& text)
    {
        _full = text;
        setText(text);
        setToolTip(text);
        updateGeometry();
        update();
    }
    QString fullText() const { return _full; }
    QSize sizeHint() const override
    {
        return {fontMetrics().horizontalAdvance(_full) + 1, fontMetrics().height()};
    }
    // A minimum width of zero lets a layout squeeze the label as far as it must; paintEvent then
    // shortens the text.
    QSize minimumSizeHint() const override { return {0, fontMetrics().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        p.setFont(font());
        // This replaces QLabel's own painting, which would clip a long text without an ellipsis.
        // The cut is worked out from the current width at every paint, so a resize needs no extra
        // step.
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(_full, Qt::ElideRight, width()));
    }

private:
    QString _full;
};

TextoRecortado* texto(const QString& name, QFont font, QRgb color, QWidget* parent)
{
    auto* label = new TextoRecortado(parent);
    label->setObjectName(name);
    label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor::fromRgba(color));
    label->setPalette(p);
    return label;
}

// The maker's title at 75 % opacity: text beside the mark from 40 wide on, the mark alone below.
CompanyTitle* marca(qreal width, QWidget* parent)
{
    // With 92 the title gets 27.6 and 13.8 and shows its text; with 18 it gets 18 and 2.7 and
    // shows the mark alone.
    const bool withText = width >= 40;
    auto* brand = new CompanyTitle(withText ? 0.3 * width : width, 0.15 * width, withText, parent);
    brand->setObjectName(QStringLiteral("homeTopBarMarca"));
    auto* opacity = new QGraphicsOpacityEffect(brand);
    opacity->setOpacity(0.75);
    brand->setGraphicsEffect(opacity);
    return brand;
}

} // namespace

HomeTopBar::HomeTopBar(ProviderContainer& container, const UserModel* user, std::function<void()> onSignOut,
                       QWidget* parent)
    : QFrame(parent), _onSignOut(std::move(onSignOut))
{
    setObjectName(QStringLiteral("homeTopBar"));
    setAutoFillBackground(true);
    QPalette bg = palette();
    bg.setColor(QPalette::Window, QColor::fromRgba(AppColors::navy));
    setPalette(bg);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, qRound(0.26 * 255)));
    shadow->setOffset(0, 2);
    shadow->setBlurRadius(6);
    setGraphicsEffect(shadow);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // The business: its logo (or initials) and its name.
    _business = new QWidget(this);
    _business->setObjectName(QStringLiteral("homeTopBarComercio"));
    auto* business = new QHBoxLayout(_business);
    business->setContentsMargins(0, 0, 0, 0);
    business->setSpacing(10);
    _logo = new UserAvatar(QString(), std::nullopt, 16, _business);
    _logo->setObjectName(QStringLiteral("homeTopBarLogo"));
    _businessLabel = texto(QStringLiteral("homeTopBarNegocio"), AppTheme::font(16, QFont::Bold), AppColors::white, _business);
    business->addWidget(_logo);
    business->addWidget(_businessLabel, 1);

    _clock = new LiveClock(kClockSizeWide, Qt::AlignRight, {}, this);
    _clock->setTextColor(QColor::fromRgba(AppColors::lavender));
    _indicator = new SyncStatusIndicator(container, this);
    // The count is painted in the palette's text colour; on the dark bar it must be light.
    QPalette ip = _indicator->palette();
    ip.setColor(QPalette::WindowText, QColor::fromRgba(AppColors::white));
    _indicator->setPalette(ip);
    _bell = new NotificacionesBoton(container, this);
    _rule = new QFrame(this);
    _rule->setObjectName(QStringLiteral("homeTopBarRule"));
    _rule->setFixedSize(1, 32);
    _rule->setStyleSheet(QStringLiteral("background: %1; border: none;")
                             .arg(AppColors::withOpacity(AppColors::lavender, 0.3).name(QColor::HexArgb)));

    _user = new QWidget(this);
    _user->setObjectName(QStringLiteral("homeTopBarUsuario"));
    auto* lines = new QVBoxLayout(_user);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    _nombre = texto(QStringLiteral("homeTopBarNombre"), AppTheme::font(14, QFont::Bold), AppColors::white, _user);
    _rol = texto(QStringLiteral("homeTopBarRol"), AppTheme::font(12), AppColors::lavender, _user);
    _rol->setProperty("secondary", true);
    lines->addStretch(1);
    lines->addWidget(_nombre);
    lines->addWidget(_rol);
    lines->addStretch(1);

    _salir = new QToolButton(this);
    _salir->setObjectName(QStringLiteral("cerrarSesionButton"));
    _salir->setToolTip(QStringLiteral("Cerrar sesión"));
    _salir->setAccessibleName(QStringLiteral("Cerrar sesión"));
    _salir->setIcon(materialIcon(QStringLiteral("logout"), 22, Qt::white));
    _salir->setIconSize(QSize(22, 22));
    _salir->setFixedSize(40, 40);
    _salir->setCursor(Qt::PointingHandCursor);
    // An empty std::function throws when called, so a bar built without a sign-out action ignores
    // the click.
    connect(_salir, &QToolButton::clicked, this, [this] {
        if (_onSignOut)
            _onSignOut();
    });

    // The order matters: setUser fills the fields that build reads for the avatar and the
    // business, and while _avatar is still null showUser cannot start a rebuild of its own.
    setUser(user);
    build();
}

void HomeTopBar::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    applyWidth();
}

// The constructor lays out for a wide window; this corrects the choice once the bar is shown
// inside its real window.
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
    // Stored before build, which reads it; a resize caused by the new layout then finds the state
    // unchanged and stops at the test above.
    _wide = wide;
    build();
}

// Lays the same widgets out again for the current width; the mark and the user's avatar take
// the layout's sizes.
void HomeTopBar::build()
{
    delete layout(); // only the layout items: the widgets stay children of the bar
    // Both pointers are null on the first pass, where delete does nothing. Later passes destroy
    // the widgets, so a pointer taken from avatar() does not outlive a change of layout.
    delete _brand;
    delete _avatar;
    _brand = marca(_wide ? 92 : 18, this);
    _avatar = new UserAvatar(_name, _avatarUrl, _wide ? 20 : 18, this);
    _avatar->setObjectName(QStringLiteral("homeTopBarAvatar"));
    _clock->setTextSize(_wide ? kClockSizeWide : kClockSizeNarrow);
    const bool withBusiness = _businessName && !_businessName->isEmpty();
    // Set before showUser runs at the end, so that it finds the visibility already right and does
    // not call build again.
    _business->setVisible(withBusiness);

    if (_wide) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(24, 16, 24, 16);
        row->setSpacing(0);
        row->addWidget(_brand, 0, Qt::AlignVCenter);
        // Equal stretches on both sides of the business share the free width, which puts it midway
        // between the mark and the clock group.
        row->addStretch(1);
        row->addWidget(_business, 0, Qt::AlignVCenter);
        row->addStretch(1);
        row->addWidget(_clock, 0, Qt::AlignVCenter);
        row->addSpacing(12);
        row->addWidget(_indicator, 0, Qt::AlignVCenter);
        row->addSpacing(8);
        row->addWidget(_bell, 0, Qt::AlignVCenter);
        row->addSpacing(16);
        row->addWidget(_rule, 0, Qt::AlignVCenter);
        row->addSpacing(24);
        row->addWidget(_avatar, 0, Qt::AlignVCenter);
        row->addSpacing(12);
        row->addWidget(_user, 0, Qt::AlignVCenter);
        row->addSpacing(16);
        row->addWidget(_salir, 0, Qt::AlignVCenter);
        // Undoes the Ignored policy that the narrow layout sets; with that policy the name would
        // get little or no width here, as this row gives it no stretch.
        _user->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    } else {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 12, 16, 12);
        column->setSpacing(0);
        auto* first = new QHBoxLayout;
        first->setSpacing(0);
        first->addWidget(_brand, 0, Qt::AlignVCenter);
        if (withBusiness) {
            first->addSpacing(12);
            first->addWidget(_business, 1, Qt::AlignVCenter);
        } else {
            first->addStretch(1);
        }
        column->addLayout(first);
        column->addSpacing(10);
        auto* second = new QHBoxLayout;
        second->setSpacing(0);
        second->addWidget(_avatar, 0, Qt::AlignVCenter);
        second->addSpacing(10);
        second->addWidget(_user, 1, Qt::AlignVCenter);
        second->addWidget(_bell, 0, Qt::AlignVCenter);
        second->addWidget(_salir, 0, Qt::AlignVCenter);
        // Ignored drops the width hint, so a long name takes just the space left over and is cut,
        // rather than pushing the bell and the sign-out button out of the row.
        _user->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        if (!_signedIn)
            second->addStretch(1);
        column->addLayout(second);
        column->addSpacing(4);
        auto* third = new QHBoxLayout;
        third->setSpacing(0);
        third->addStretch(1);
        third->addWidget(_indicator, 0, Qt::AlignVCenter);
        third->addSpacing(8);
        third->addWidget(_clock, 0, Qt::AlignVCenter);
        column->addLayout(third);
    }
    // A child created under a parent that is already visible starts hidden, so a rebuild shows the
    // new mark itself; the new avatar gets its visibility from showUser.
    _brand->show();
    showUser();
}

// Copies the fields, so the pointer need only be valid during the call. Null means signed out:
// empty name and roles, no pictures and no business.
void HomeTopBar::setUser(const UserModel* user)
{
    _signedIn = user != nullptr;
    _name = user ? user->name : QString();
    _roles = user ? user->displayRole() : QString();
    _avatarUrl = user ? user->avatarUrl : std::nullopt;
    _businessName = user ? user->nombreComercio : std::nullopt;
    _logoUrl = user ? user->logoUrl : std::nullopt;
    showUser();
}

void HomeTopBar::showUser()
{
    static_cast<TextoRecortado*>(_nombre)->setFullText(_name);
    static_cast<TextoRecortado*>(_rol)->setFullText(_roles);
    _rol->setVisible(!_roles.isEmpty());
    // Signed out (only for the moment before the login screen replaces the page): no one to show.
    _user->setVisible(_signedIn);
    _salir->setVisible(_signedIn);
    // The narrow layout does not place the rule, so it must be hidden there or it would stay at
    // its old position.
    _rule->setVisible(_signedIn && _wide);
    if (_avatar) {
        _avatar->mostrar(_name, _avatarUrl);
        _avatar->setVisible(_signedIn);
    }
    const bool withBusiness = _businessName && !_businessName->isEmpty();
    static_cast<TextoRecortado*>(_businessLabel)->setFullText(withBusiness ? *_businessName : QString());
    _logo->mostrar(withBusiness ? *_businessName : QString(), _logoUrl);
    // isHidden reads the block's own flag. isVisible would also be false whenever the bar is not
    // on screen, and the comparison below would then ask for needless rebuilds.
    const bool hadBusiness = !_business->isHidden();
    _business->setVisible(withBusiness);
    // The narrow layout places the business in its first row only when there is one.
    if (_avatar && !_wide && hadBusiness != withBusiness)
        build();
}
