/*
 * Lists the businesses of a pending sign-in as cards and signs in to the one clicked. The cards
 * depend on the pending choice and on the loading flag, and a change in either rebuilds them all.
 * Success replaces the route stack with the home screen; leaving in another way clears the pending
 * choice, at most once, guarded by _dejada. _tarjetas and _ultimaElegida let the keyboard focus
 * survive a rebuild.
 */
#include "screens/login/select_business_screen.h"

#include "app/navigator.h"
#include "app/snack_bar.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "core/widgets/circular_progress.h"
#include "providers/auth_providers.h"
#include "screens/home/home_screen.h"
#include "screens/login/mensaje_de_login.h"
#include "screens/login/seguimiento_de_sesion.h"
#include "screens/login/widgets/auth_layout.h"
#include "screens/login/widgets/login_widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// One business to choose: its name and a chevron, or a small progress circle while a choice runs.
class TenantCard : public QAbstractButton {
public:
    // The loading state is fixed for the life of a card: when it changes, rebuildCards makes new
    // cards. While a choice runs, each card is disabled and shows the circle, not just the one
    // clicked.
    TenantCard(const TenantOption& tenant, bool cargando, QWidget* parent) : QAbstractButton(parent)
    {
        // tarjetaPreferida looks for a card by this name, so the prefix must be the same in both
        // places.
        setObjectName(QStringLiteral("tenant_") + tenant.id);
        setText(tenant.nombreComercio);
        setAccessibleName(tenant.nombreComercio);
        setCursor(cargando ? Qt::ArrowCursor : Qt::PointingHandCursor);
        setEnabled(!cargando);
        // Makes Qt repaint the card when the pointer enters or leaves, which the border in
        // paintEvent depends on.
        setAttribute(Qt::WA_Hover);
        setMinimumHeight(60);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(20, 0, 18, 0);
        row->addStretch(1);
        if (cargando) {
            auto* progress = new CircularProgress(20, 2, QColor::fromRgba(AppColors::orange), this);
            progress->setObjectName(QStringLiteral("tenantCargando"));
            row->addWidget(progress);
        }
        _cargando = cargando;
    }
    QSize sizeHint() const override { return {320, 60}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        // Half a pixel inwards on each side centres the 1-pixel border on the pixels, so it is
        // neither blurred nor cut at the edge.
        card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        p.fillPath(card, QColor::fromRgba(AppColors::navy));
        if (!_cargando && (underMouse() || hasFocus()))
            p.strokePath(card, QPen(AppColors::withOpacity(AppColors::lavender, 0.5), 1));
        const QFont f = AppTheme::font(16, QFont::Bold);
        p.setFont(f);
        p.setPen(Qt::white);
        // At 320 wide the name has 248 and ends at 268, while the chevron spans 278 to 302. A
        // longer name is cut with an ellipsis.
        const QRectF textRect(20, 0, width() - 72, height());
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(f).elidedText(text(), Qt::ElideRight, textRect.width()));
        if (!_cargando)
            paintMaterialIcon(p, QRectF(width() - 42, (height() - 24) / 2.0, 24, 24), QStringLiteral("chevron_right"),
                              QColor::fromRgba(AppColors::lavender));
    }

private:
    bool _cargando = false;
};

} // namespace

SelectBusinessScreen::SelectBusinessScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(&container)
{
    setObjectName(QStringLiteral("selectBusinessScreen"));
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(tituloDeFormulario(QStringLiteral("Elegí tu negocio"), form));
    column->addSpacing(24);
    _cards = new QWidget(form);
    _cardsLayout = new QVBoxLayout(_cards);
    _cardsLayout->setContentsMargins(0, 0, 0, 0);
    _cardsLayout->setSpacing(12);
    column->addWidget(_cards);

    _layout = new AuthLayout(form, true, true, this);

    _sesion = new SeguimientoDeSesion(container, this,
                                      {.alFallar = [this](std::exception_ptr e) { alFallar(e); },
                                       .alIngresar = [this] { alIngresar(); },
                                       .alCambiarCarga = [this](bool) { rebuildCards(); }});
    _eleccion = container.listen(pendingTenantSelectionProvider, this, [this] { rebuildCards(); });
    // Comes last because rebuildCards needs _cardsLayout and, with a choice pending, _sesion.
    rebuildCards();
}

SelectBusinessScreen::~SelectBusinessScreen()
{
    olvidarEleccion();
}

// Throws the cards away and makes them again from the current state. Without a pending choice the
// list ends empty; without a container the old cards stay.
void SelectBusinessScreen::rebuildCards()
{
    if (!_container)
        return;
    _tarjetas.clear();
    setFocusProxy(nullptr);
    while (QLayoutItem* item = _cardsLayout->takeAt(0)) {
        // The rebuild can start inside the click handler of one of these cards, so the card is
        // deleted later, once control is back in the event loop. takeAt hands over the layout
        // item, which is deleted here.
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    const auto& pendiente = _container->read(pendingTenantSelectionProvider)->state();
    if (!pendiente)
        return;
    const bool cargando = _sesion->cargando();
    for (const TenantOption& tenant : tenantsDe(*pendiente)) {
        auto* card = new TenantCard(tenant, cargando, _cards);
        // The lambda outlives the loop, so it captures a copy and not the loop's reference.
        const QString id = tenant.id;
        connect(card, &QAbstractButton::clicked, this, [this, id] {
            if (_sesion->cargando())
                return;
            // Set before the request, whose loading changes rebuild the cards; after a failure it
            // tells which card gets the focus.
            _ultimaElegida = id;
            sinEsperar(_sesion->controller()->selectTenant(id), this);
        });
        _cardsLayout->addWidget(card);
        _tarjetas.append(card);
    }
    // The cards are made anew when a choice starts or fails: the screen opens on a card, and a
    // keyboard user finds the focus back on the card chosen, not lost with the card that had it.
    QAbstractButton* destino = tarjetaPreferida();
    setFocusProxy(destino);
    // Focus moves only when no widget has it, or when the screen or something among the cards
    // does; the back button keeps it. Old cards awaiting deletion are still children of _cards, so
    // they count too.
    QWidget* foco = QApplication::focusWidget();
    if (destino && (!foco || foco == this || _cards->isAncestorOf(foco)))
        destino->setFocus(Qt::OtherFocusReason);
}

QAbstractButton* SelectBusinessScreen::tarjetaPreferida() const
{
    // The card chosen last, or else the first one; none while a choice runs.
    const QString elegida = QStringLiteral("tenant_") + _ultimaElegida;
    QAbstractButton* destino = nullptr;
    // With A, B and C enabled and B chosen last, A is taken first, B replaces it by name and C
    // does not. Without a match A stays.
    for (const QPointer<QAbstractButton>& card : _tarjetas)
        if (card && card->isEnabled() && (!destino || card->objectName() == elegida))
            destino = card;
    return destino;
}

bool SelectBusinessScreen::event(QEvent* e)
{
    // Once in the route stack, leaving the stack is leaving the screen.
    if (e->type() == QEvent::ParentChange && !_rutasConectadas) {
        // The constructor runs before the screen is pushed, so the navigator is looked up at each
        // change of parent until one is found, and connected once.
        if (Navigator* nav = Navigator::of(this)) {
            _rutasConectadas = true;
            connect(nav, &Navigator::routesChanged, this, &SelectBusinessScreen::alCambiarRutas);
        }
    }
    return QWidget::event(e);
}

void SelectBusinessScreen::alFallar(std::exception_ptr error)
{
    SnackBar::show(this, mensajeDeLogin(error));
}

// The flag must go up before replaceAll, which takes this screen out of the stack and would
// otherwise lead to olvidarEleccion.
void SelectBusinessScreen::alIngresar()
{
    _dejada = true; // the choice succeeded: nothing to forget
    if (Navigator* nav = Navigator::of(this))
        nav->replaceAll(new HomeScreen(*_container));
}

// A route opened above this one counts as leaving too, not only a pop.
void SelectBusinessScreen::alCambiarRutas()
{
    Navigator* nav = Navigator::of(this);
    if (nav && !nav->isOnTop(this))
        olvidarEleccion();
}

// Reached from route changes and from the destructor. Only the first call acts, so a screen
// destroyed late does not clear a choice that began after it was left.
void SelectBusinessScreen::olvidarEleccion()
{
    if (_dejada)
        return;
    _dejada = true;
    if (_container)
        _container->read(pendingTenantSelectionProvider)->clear();
}
