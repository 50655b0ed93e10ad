/*
 * A bell button that draws a badge with the number of notices and opens their list when clicked. A
 * periodic timer and the application's return to the foreground call _recargar, which only
 * invalidates the provider. The subscription then calls _mostrar, which sets the badge's text and
 * colour and the tooltip and asks for a repaint; paintEvent draws from those two fields.
 */
#include "screens/notificaciones/notificaciones_boton.h"

#include "app/navigator.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "providers/mercado_pago_providers.h"
#include "providers/notificaciones_providers.h"
#include "screens/notificaciones/notificaciones_screen.h"

#include <QGuiApplication>
#include <QPainter>

NotificacionesBoton::NotificacionesBoton(ProviderContainer& container, QWidget* parent)
    : QToolButton(parent), _container(container)
{
    setObjectName(QStringLiteral("notificacionesBoton"));
    setAccessibleName(QStringLiteral("Notificaciones"));
    setIcon(materialIcon(QStringLiteral("notifications_none"), 24, Qt::white));
    setIconSize(QSize(24, 24));
    setFixedSize(44, 40);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QToolButton::clicked, this, [this] {
        // Looked up at each click, when the button already has its place in a window; with no
        // navigator the click does nothing.
        if (Navigator* nav = Navigator::of(this))
            nav->push(new NotificacionesScreen(_container));
    });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState estado) {
        // The screen on view may have no bell (a detail, a form, the list of notices): every bell
        // hears it, the first one reloads and the others find the read already under way.
        if (estado == Qt::ApplicationActive && !_container.read(notificacionesProvider)->state().isLoading)
            _recargar();
    });
    _suscripcion = container.listen(notificacionesProvider, this, [this] { _mostrar(); });
    _mostrar();
}

NotificacionesBoton::~NotificacionesBoton() = default;

void NotificacionesBoton::showEvent(QShowEvent* event)
{
    QToolButton::showEvent(event);
    // Starts at the first show and only once: later shows find _marcha set and do not add a second
    // timer.
    if (!_marcha)
        _marcha = _container.read(temporizadorProvider)->cadaTanto(kPeriodo, this, [this] { _recargar(); });
}

void NotificacionesBoton::_recargar()
{
    _container.invalidate(notificacionesProvider);
}

void NotificacionesBoton::_mostrar()
{
    const auto estado = _container.read(notificacionesProvider)->state();
    // Tested before the value, so a failed read shows "!" and not a count left from before.
    if (estado.hasError()) {
        _insignia = QStringLiteral("!");
        _color = QColor::fromRgba(AppColors::slate);
        setToolTip(QStringLiteral("Notificaciones: no se pudieron cargar"));
        update();
        return;
    }
    const qint64 total = estado.value ? estado.value->total : 0;
    // Looks only at the notices in data, while the number shown comes from total. With no value
    // yet there is no alert and no badge.
    const bool alerta = estado.value && std::any_of(estado.value->data.cbegin(), estado.value->data.cend(),
                                                    [](const NotificacionModel& n) { return n.esAlerta(); });
    // 0 gives no badge, 99 gives "99" and 100 gives "99+"; the tooltip still has the exact total.
    _insignia = total <= 0 ? QString() : total > 99 ? QStringLiteral("99+") : QString::number(total);
    _color = QColor::fromRgba(alerta ? AppColors::red : AppColors::orange);
    setToolTip(total != 0 ? QStringLiteral("Notificaciones (%1)").arg(total) : QStringLiteral("Notificaciones"));
    update();
}

void NotificacionesBoton::paintEvent(QPaintEvent* event)
{
    // The base class paints first, so the badge lies over the icon.
    QToolButton::paintEvent(event);
    if (_insignia.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont fuente = AppTheme::font(10, QFont::Bold);
    p.setFont(fuente);
    const qreal alto = 16;
    // Never narrower than it is high: a single digit gets a circle of 16, while text 20 wide gets
    // a pill of 28.
    const qreal ancho = qMax(alto, QFontMetricsF(fuente).horizontalAdvance(_insignia) + 8);
    const QRectF insignia(width() / 2.0 + 2, 3, ancho, alto);
    p.setPen(QPen(QColor::fromRgba(AppColors::navy), 1.5));
    p.setBrush(_color);
    p.drawRoundedRect(insignia, alto / 2, alto / 2);
    p.setPen(Qt::white);
    p.drawText(insignia, Qt::AlignCenter, _insignia);
}
