/*
 * Shows one purchase and lets a user with the right permission annul it. The purchase and session
 * subscriptions both run _mostrar, which decides on the button and rebuilds the detail from the
 * current state. _anular is a coroutine that asks for a reason, calls the repository and then
 * invalidates the providers, so the annulled purchase arrives through the subscription and is not
 * patched in here. It may outlive the screen, so after its wait it uses local copies and a guarded
 * pointer.
 */
#include "screens/compras/compra_detail_screen.h"

#include "app/snack_bar.h"
#include "controllers/auth_controller.h"
#include "controllers/compras_controller.h"
#include "core/formato/formato.h"
#include "core/navigation/barra_de_titulo.h"
#include "core/navigation/pagina_propia.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/accion_ocupada.h"
#include "core/widgets/anular_con_motivo.h"
#include "core/widgets/vista_de_datos.h"
#include "providers/auth_providers.h"
#include "providers/compras_providers.h"
#include "screens/compras/widgets/compra_list_item.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Annulling a purchase depends on this permission; _mostrar hides the button from users without
// it.
const QString kDevolver = QStringLiteral("ingresar_devoluciones");

QLabel* texto(const QString& t, QWidget* parent, double tamano = 15, QFont::Weight peso = QFont::Normal,
              QRgb color = AppColors::navy)
{
    auto* l = new QLabel(t, parent);
    l->setFont(AppTheme::font(tamano, peso));
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(color).name()));
    return l;
}

// Title and optional subtitle at the left, an amount at the right.
QWidget* fila(const QString& titulo, const QString& subtitulo, const QString& monto, QWidget* parent, bool total = false)
{
    auto* w = new QWidget(parent);
    w->setAccessibleName(titulo);
    auto* capa = new QHBoxLayout(w);
    capa->setContentsMargins(0, 6, 0, 6);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(2);
    textos->addWidget(texto(titulo, w, total ? 18 : 15, total ? QFont::Bold : QFont::DemiBold));
    // An empty subtitle adds no label, so the total row has no blank line under its title.
    if (!subtitulo.isEmpty()) {
        auto* sub = texto(subtitulo, w, 13.5, QFont::Normal, AppColors::slate);
        sub->setObjectName(QStringLiteral("subtitulo"));
        textos->addWidget(sub);
    }
    capa->addLayout(textos, 1);
    auto* m = texto(monto, w, total ? 18 : 15, total ? QFont::Bold : QFont::DemiBold);
    m->setObjectName(QStringLiteral("monto"));
    // texto turns wrapping on; an amount must not break across lines, so only the title and
    // subtitle wrap.
    m->setWordWrap(false);
    capa->addWidget(m);
    return w;
}

} // namespace

QString CompraDetailScreen::fechaYHora(const CompraModel& compra)
{
    // A purchase without a usable date gives an empty text, not an error.
    if (!compra.createdAt || !compra.createdAt->isValid())
        return {};
    // Shown in the computer's own time zone: 02:30 UTC reads 23:30 of the day before at UTC-3.
    return compra.createdAt->toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

CompraDetailScreen::CompraDetailScreen(ProviderContainer& container, QString compraId, QWidget* parent)
    : QWidget(parent), _container(container), _compraId(std::move(compraId)), _ocupada(new AccionOcupada(this))
{
    setObjectName(QStringLiteral("compraDetailScreen"));
    _anularBoton = crearBotonDeBarra(QStringLiteral("cancel"), QStringLiteral("Anular compra"), QStringLiteral("anularCompraButton"));
    // The same AccionOcupada goes to anularConMotivo in _anular, which ties this button to the
    // running request.
    _ocupada->vincular(_anularBoton);
    // The click handler cannot wait for the coroutine, so it starts it and returns.
    connect(_anularBoton, &QToolButton::clicked, this, [this] { sinEsperar(_anular(), this); });

    _contenido = new QWidget;
    _contenido->setMaximumWidth(820);
    _columna = new QVBoxLayout(_contenido);
    _columna->setContentsMargins(24, 24, 24, 24);
    // This stretch stays last and keeps a short detail at the top; _mostrar inserts the detail
    // above it.
    _columna->addStretch();
    auto* marco = new QWidget;
    auto* filaMarco = new QHBoxLayout(marco);
    filaMarco->setContentsMargins(0, 0, 0, 0);
    filaMarco->addStretch(1);
    // The large factor gives the content nearly all the width until it reaches its maximum of 820;
    // the rest is then split between the two sides. In a width of 1220 that leaves about 200 on
    // each.
    filaMarco->addWidget(_contenido, 1000);
    filaMarco->addStretch(1);
    auto* desplazable = new QScrollArea;
    desplazable->setObjectName(QStringLiteral("compraDetalle"));
    // Makes the frame follow the width of the viewport, which the centring above depends on.
    desplazable->setWidgetResizable(true);
    desplazable->setFrameShape(QFrame::NoFrame);
    desplazable->setWidget(marco);
    _vista = new VistaDeDatos(desplazable);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(new PaginaPropia(container, {.title = QStringLiteral("Detalle de compra"), .body = _vista, .actions = {_anularBoton}},
                                     this));

    _compraSub = container.listen(compraDetailProvider(_compraId), this, [this] { _mostrar(); });
    _sesionSub = container.listen(authControllerProvider, this, [this] { _mostrar(); });
    _mostrar();
}

void CompraDetailScreen::_mostrar()
{
    const auto estado = _container.read(compraDetailProvider(_compraId))->state();
    const bool conCompra = _vista->mostrar(estado);
    const UserModel* user = usuarioDe(_container.read(authControllerProvider)->state());
    // Evaluated before the early return, so the button also disappears when there is no purchase
    // to show. The order of the tests matters: the value is read only if conCompra holds, and the
    // user only if there is one.
    _anularBoton->setVisible(conCompra && !estado.value->estaAnulada() && user && user->hasPermission(kDevolver));
    if (!conCompra)
        return;
    // Refers into estado, a local copy, so it is valid only within this call; the labels take
    // their own copies of the texts.
    const CompraModel& c = *estado.value;

    // Deleting the old detail also removes its labels and its place in _columna, so the new one
    // replaces it and does not pile up below. Everything under _detalle is rebuilt, and no pointer
    // to those labels may be kept between calls.
    delete _detalle;
    _detalle = new QWidget(_contenido);
    auto* columna = new QVBoxLayout(_detalle);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(6);
    auto* filaTitulo = new QHBoxLayout;
    filaTitulo->setSpacing(12);
    auto* titulo = texto(CompraListItem::titulo(c), _detalle, 24, QFont::Bold);
    titulo->setObjectName(QStringLiteral("compraTitulo"));
    filaTitulo->addWidget(titulo, 1);
    if (c.estaAnulada()) {
        auto* chip = new QLabel(QStringLiteral("Anulada"), _detalle);
        chip->setObjectName(QStringLiteral("anuladaChip"));
        chip->setFont(AppTheme::font(13, QFont::DemiBold));
        chip->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 12px; padding: 3px 12px;")
                                .arg(QColor::fromRgba(AppColors::red).name()));
        filaTitulo->addWidget(chip, 0, Qt::AlignTop);
    }
    columna->addLayout(filaTitulo);
    auto* cuando = texto(fechaYHora(c), _detalle, 14, QFont::Normal, AppColors::grey600);
    cuando->setObjectName(QStringLiteral("compraFecha"));
    columna->addWidget(cuando);
    QStringList datos;
    if (c.usuarioNombre)
        datos.append(QStringLiteral("Cargada por: ") + *c.usuarioNombre);
    if (c.numeroFactura)
        datos.append(QStringLiteral("Factura: ") + *c.numeroFactura);
    // The payment method is added without a condition, so this block has at least one line even if
    // the user and the invoice number are missing.
    datos.append(QStringLiteral("Forma de pago: ") + etiquetaFormaPagoCompra(c.formaPago));
    auto* lineasDatos = texto(datos.join(QLatin1Char('\n')), _detalle);
    lineasDatos->setObjectName(QStringLiteral("compraDatos"));
    columna->addWidget(lineasDatos);
    // The reason needs both: a purchase annulled without a stored reason shows only the chip.
    if (c.estaAnulada() && c.motivoAnulacion) {
        auto* motivo = texto(QStringLiteral("Motivo de anulación: ") + *c.motivoAnulacion, _detalle, 15, QFont::Normal, AppColors::red);
        motivo->setObjectName(QStringLiteral("motivoAnulacion"));
        columna->addWidget(motivo);
    }
    columna->addWidget(crearDivisor(_detalle));
    auto* encabezado = texto(QStringLiteral("Artículos"), _detalle, 17, QFont::Bold);
    encabezado->setContentsMargins(0, 8, 0, 4);
    columna->addWidget(encabezado);
    // A purchase whose items are absent is drawn with no lines. The list returned by value_or is a
    // temporary, but the loop keeps it alive, so the reference to each item stays valid.
    for (const CompraItemModel& l : c.items.value_or(QList<CompraItemModel>())) {
        // A line with quantity 3 reads "3 x " and the unit price; the subtotal at the right comes
        // from the item and is not multiplied out here.
        auto* linea = fila(l.descripcion, QString::number(l.cantidad) + QStringLiteral(" x ") + montoSimple(l.precioUnitario),
                           montoSimple(l.subtotal), _detalle);
        linea->setObjectName(QStringLiteral("lineaDeCompra"));
        columna->addWidget(linea);
    }
    columna->addWidget(crearDivisor(_detalle));
    // The total is the purchase's own figure, not a sum of the lines above.
    auto* total = fila(QStringLiteral("Total"), {}, montoSimple(c.total), _detalle, true);
    total->setObjectName(QStringLiteral("compraTotal"));
    columna->addWidget(total);
    _columna->insertWidget(0, _detalle);
}

QCoro::Task<void> CompraDetailScreen::_anular()
{
    QPointer<CompraDetailScreen> self(this);
    // Copied before the first co_await: the user may leave the screen while the request runs, and
    // its members are gone then. The container itself must outlive the coroutine.
    auto repo = _container.read(comprasRepositoryProvider);
    ProviderContainer* container = &_container;
    const QString id = _compraId;
    auto anulacion = anularConMotivo(this, _ocupada, QStringLiteral("Anular compra"), QStringLiteral("anularCompraDialog"),
                                     [repo, id](QString motivo) -> QCoro::Task<void> {
                                         auto pedido = repo->anular(id, motivo);
                                         co_await std::move(pedido);
                                     });
    // A false result ends here, with the providers untouched and no message.
    if (!co_await std::move(anulacion))
        co_return;
    // Both are invalidated, because the detail and the list each hold the purchase as it was
    // before. This happens even if the screen has been closed, so the list does not keep showing
    // it as valid.
    container->invalidate(compraDetailProvider(id));
    container->invalidate(comprasListProvider);
    // The guarded pointer is null once the screen is destroyed, and the notice is then skipped.
    if (self)
        SnackBar::show(self, QStringLiteral("Compra anulada"));
}
