/*
 * Shows the electronic invoice of a sale and offers what its state allows: request it, retry,
 * print, save, send or copy its link. _mostrar rebuilds the content from _venta and the shop's
 * invoicing state, and the buttons it creates start the coroutines. Invoice and link requests
 * share _ocupado, so the buttons tied to it follow one busy state; printing and saving bypass it.
 * After an invoice request _alCambiar informs the owner, and setVenta takes in a newer sale.
 */
#include "screens/ventas/widgets/factura_arca.h"

#include "app/snack_bar.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "core/widgets/accion_ocupada.h"
#include "core/widgets/circular_progress.h"
#include "core/widgets/fila_fluida.h"
#include "core/widgets/foco_que_sigue.h"
#include "core/widgets/tono.h"
#include "providers/arca_providers.h"
#include "providers/auth_providers.h"
#include "screens/ventas/factura_pdf.h"
#include "services/documentos/archivo_de_documento.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace {
// The issuer's data, once the invoicing state has settled; a document is never made without the
// legal name and the CUIT.
QCoro::Task<ArcaEstado> emisorParaDocumento(ProviderContainer& container)
{
    auto valor = container.read(arcaEstadoProvider);
    // A state left in error is read again before the wait, so one earlier failure does not block
    // later documents.
    if (valor->state().hasError())
        container.refresh(arcaEstadoProvider);
    auto espera = valor->future();
    const AsyncValue<ArcaEstado> estado = co_await std::move(espera);
    const ArcaEstado emisor = arcaEstadoActual(estado).value_or(ArcaEstado::inactivo);
    // A missing value and one made of blanks are treated alike. The shop's invoicing switch is not
    // tested, so an existing voucher can still be printed after it is turned off.
    if (emisor.razonSocial.value_or(QString()).trimmed().isEmpty() || emisor.cuit.value_or(QString()).trimmed().isEmpty())
        throw std::runtime_error("Faltan los datos fiscales del comercio (razón social y CUIT). "
                                 "Completalos en Factura electrónica (ARCA).");
    co_return emisor;
}

// The button has no parent yet; adding it to the layout of a widget gives it one. The icon is
// white on the "filled" variant and indigo on the others.
QPushButton* boton(const QString& texto, const char* nombre, const char* variante = nullptr, const QString& icono = {})
{
    auto* b = new QPushButton(texto);
    b->setObjectName(QString::fromLatin1(nombre));
    if (variante)
        b->setProperty("variant", QString::fromLatin1(variante));
    if (!icono.isEmpty()) {
        const QColor color = variante && qstrcmp(variante, "filled") == 0 ? QColor(Qt::white) : QColor::fromRgba(AppColors::indigo);
        b->setIcon(materialIcon(icono, 18, color));
    }
    return b;
}
} // namespace

// Does nothing for a sale without a voucher. The sale is taken by value because the coroutine goes
// on after the caller's statement has ended, while the container is a reference and must outlive
// it. Missing issuer data comes out as an exception, for the caller to show.
QCoro::Task<void> imprimirFactura(ProviderContainer& container, QWidget* padre, VentaModel venta, bool ticket)
{
    if (!venta.comprobanteArca)
        co_return;
    QPointer<QWidget> dueno(padre);
    auto pedido = emisorParaDocumento(container);
    const ArcaEstado emisor = co_await std::move(pedido);
    // The owner may have been closed while the issuer's data was loading; nothing is printed then.
    if (!dueno)
        co_return;
    const ComprobanteArcaModel c = *venta.comprobanteArca;
    imprimirDocumento(*container.read(impresionDeDocumentosProvider), dueno, archivoDeFactura(c),
                      [&] { return documentoFactura(c, emisor, venta, ticket); });
}

// Same guards as printing, but here the PDF is built in full before the save step starts, instead
// of being supplied through a callback.
QCoro::Task<void> compartirFactura(ProviderContainer& container, QWidget* padre, VentaModel venta)
{
    if (!venta.comprobanteArca)
        co_return;
    QPointer<QWidget> dueno(padre);
    auto pedido = emisorParaDocumento(container);
    const ArcaEstado emisor = co_await std::move(pedido);
    if (!dueno)
        co_return;
    const ComprobanteArcaModel c = *venta.comprobanteArca;
    auto guardado = compartirArchivo(container, dueno, QStringLiteral("Guardar factura"), archivoDeFactura(c),
                                     facturaPdf(c, emisor, venta));
    co_await std::move(guardado);
}

FacturaArcaSeccion::FacturaArcaSeccion(ProviderContainer& container, VentaModel venta, std::function<void()> alCambiar,
                                       QWidget* parent)
    : QWidget(parent), _container(container), _venta(std::move(venta)), _alCambiar(std::move(alCambiar)),
      _ocupado(new AccionOcupada(this)), _columna(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("facturaArcaSeccion"));
    _columna->setContentsMargins(0, 0, 0, 0);
    // A voucher's card does not depend on the shop's switch: only the offer to invoice does.
    _estado = vigilarArcaEstado(_container, this, [this] {
        if (!_venta.comprobanteArca)
            _mostrar();
    });
    // First build. Later ones come from setVenta or, while there is no voucher, from a change in
    // the invoicing state.
    _mostrar();
}

void FacturaArcaSeccion::setVenta(VentaModel venta)
{
    _venta = std::move(venta);
    _mostrar();
}

void FacturaArcaSeccion::_mostrar()
{
    // Rebuilt when the sale is read again: the keys stay in the section (an authorised voucher
    // puts them on its first action).
    const FocoQueSigue foco(_contenido);
    // Deleted later rather than at once, because the rebuild can be set off by a click on one of
    // the buttons inside this content.
    if (_contenido)
        _contenido->deleteLater();
    _contenido = nullptr;
    if (_venta.comprobanteArca) {
        _contenido = _tarjeta(*_venta.comprobanteArca);
    } else {
        const std::optional<ArcaEstado> estado = arcaEstadoActual(_container);
        // An invoicing state that is not known yet counts as no offer; the watcher set up in the
        // constructor rebuilds the section when it arrives. A voided or offline sale gets no
        // button either.
        if (estado && estado->activo && !_venta.estaAnulada() && !_venta.offline) {
            _contenido = new QWidget(this);
            auto* fila = new QHBoxLayout(_contenido);
            fila->setContentsMargins(0, 0, 0, 0);
            auto* facturar = boton(QStringLiteral("Hacer factura electrónica"), "facturaHacer", nullptr, QStringLiteral("receipt_long"));
            _ocupado->vincular(facturar);
            connect(facturar, &QPushButton::clicked, this, [this] { _facturar(); });
            fila->addWidget(facturar);
            fila->addStretch();
        }
    }
    // With neither a card nor an offer the section hides itself, so it takes no room in the
    // owner's layout.
    setVisible(_contenido != nullptr);
    if (_contenido)
        _columna->addWidget(_contenido);
    // Done last, when the new content is in the layout. The pointer is null if the section ended
    // up empty.
    foco.en(_contenido);
}

// Builds the card for a voucher. The waiting look is the starting point and the two final states
// override it, so a voucher that is neither authorised nor rejected stays amber.
QWidget* FacturaArcaSeccion::_tarjeta(const ComprobanteArcaModel& c)
{
    Tono tono = Tono::ambar;
    QString icono = QStringLiteral("hourglass_top");
    QString titulo = c.nombreTipo + QStringLiteral(": esperando a ARCA");
    QRgb color = AppColors::amber;
    // For a type name "Factura B" and the number "1-25", an authorised voucher is titled "Factura
    // B 1-25"; a rejected one keeps the type name, followed by the refusal.
    if (c.autorizado()) {
        tono = Tono::verde, icono = QStringLiteral("verified"), color = AppColors::green;
        titulo = c.nombreTipo + QStringLiteral(" ") + c.numeroCompleto.value_or(QString());
    } else if (c.rechazado()) {
        tono = Tono::rojo, icono = QStringLiteral("error"), color = AppColors::red;
        titulo = c.nombreTipo + QStringLiteral(": ARCA la rechazó");
    }

    auto* tarjeta = new QFrame(this);
    tarjeta->setObjectName(QStringLiteral("facturaTarjeta"));
    tarjeta->setProperty("estadoTono", QString::fromLatin1(c.autorizado() ? "verde" : c.rechazado() ? "rojo" : "ambar"));
    auto* columna = new QVBoxLayout(tarjeta);
    columna->setContentsMargins(16, 14, 16, 14);
    columna->setSpacing(8);

    auto* cabecera = new QHBoxLayout;
    cabecera->setSpacing(8);
    auto* simbolo = new QLabel(tarjeta);
    simbolo->setPixmap(materialPixmap(icono, 22, QColor::fromRgba(color)));
    auto* tituloLabel = new QLabel(titulo, tarjeta);
    tituloLabel->setObjectName(QStringLiteral("facturaTitulo"));
    tituloLabel->setFont(AppTheme::font(15, QFont::Bold));
    tituloLabel->setWordWrap(true);
    aplicarTono(tituloLabel, tono);
    cabecera->addWidget(simbolo);
    // The stretch gives the title the spare width, so it can wrap, and keeps the test badge at the
    // right edge.
    cabecera->addWidget(tituloLabel, 1);
    if (c.esPrueba()) {
        auto* prueba = crearInsignia(QStringLiteral("Prueba"), Tono::pizarra, tarjeta);
        prueba->setObjectName(QStringLiteral("facturaPrueba"));
        cabecera->addWidget(prueba);
    }
    columna->addLayout(cabecera);

    auto linea = [&](const QString& texto, Tono t) {
        auto* l = new QLabel(texto, tarjeta);
        l->setObjectName(QStringLiteral("facturaDetalle"));
        l->setWordWrap(true);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        aplicarTono(l, t);
        columna->addWidget(l);
    };
    // An authorised voucher shows its CAE and expiry date. A pending one shows its stored error
    // or, without one, a standard sentence; a rejected one shows just the stored error.
    if (c.autorizado())
        linea(QStringLiteral("CAE ") + c.cae.value_or(QString()) + QStringLiteral(" · vence el ") + documento::fecha(c.caeVence),
              Tono::pizarra);
    else if (c.pendiente())
        linea(c.error.value_or(QStringLiteral("Se pide sola apenas ARCA responda.")), Tono::pizarra);
    else if (c.rechazado())
        linea(c.error.value_or(QString()), Tono::rojo);

    auto* filaDeBotones = new QWidget(tarjeta);
    auto* botones = new FilaFluida(8, 8, filaDeBotones);
    if (c.autorizado()) {
        auto* a4 = boton(QStringLiteral("Imprimir A4"), "facturaImprimirA4", "filled", QStringLiteral("print"));
        auto* ticket = boton(QStringLiteral("Ticket 80 mm"), "facturaTicket", nullptr, QStringLiteral("receipt"));
        auto* whatsapp = boton(QStringLiteral("Enviar por WhatsApp"), "facturaWhatsApp", "tonal", QStringLiteral("send"));
        auto* copiar = boton(QStringLiteral("Copiar enlace"), "facturaCopiarEnlace", "text", QStringLiteral("link"));
        auto* pdf = boton(QStringLiteral("PDF"), "facturaPdf", "text", QStringLiteral("picture_as_pdf"));
        // These two wait for a link from the server, so they are tied to the busy state. The print
        // and PDF buttons are left out on purpose of that group.
        _ocupado->vincular(whatsapp);
        _ocupado->vincular(copiar);
        // Printing and saving never wait for the link requests.
        const QPointer<QWidget> yo(this);
        // The sale is copied into the coroutine at the click, so a later setVenta does not change
        // a document already being prepared. The guarded pointer accompanies the task because the
        // section may be gone when a failure has to be shown.
        connect(a4, &QPushButton::clicked, this,
                [this, yo] { sinEsperar(imprimirFactura(_container, this, _venta), yo, QStringLiteral("No se pudo imprimir: ")); });
        connect(ticket, &QPushButton::clicked, this, [this, yo] {
            sinEsperar(imprimirFactura(_container, this, _venta, true), yo, QStringLiteral("No se pudo imprimir: "));
        });
        connect(pdf, &QPushButton::clicked, this, [this, yo] {
            sinEsperar(compartirFactura(_container, this, _venta), yo, QStringLiteral("No se pudo guardar el PDF: "));
        });
        // Both link buttons use one coroutine; the flag chooses between opening the message and
        // copying the address.
        connect(whatsapp, &QPushButton::clicked, this, [this] { _enviarWhatsApp(false); });
        connect(copiar, &QPushButton::clicked, this, [this] { _enviarWhatsApp(true); });
        for (QPushButton* b : {a4, ticket, whatsapp, copiar, pdf})
            botones->addWidget(b);
    } else {
        auto* reintentar = boton(QStringLiteral("Reintentar ahora"), "facturaReintentar", "filled", QStringLiteral("refresh"));
        auto* ring = new QWidget;
        auto* ringFila = new QHBoxLayout(ring);
        ringFila->setContentsMargins(12, 0, 12, 0);
        ringFila->addWidget(new CircularProgress(16, 2, QColor::fromRgba(AppColors::indigo), ring));
        ring->setObjectName(QStringLiteral("facturaReintentando"));
        // The button and the ring share one place, so the row keeps its size when they swap.
        auto* lugar = new QStackedWidget;
        lugar->addWidget(reintentar);
        lugar->addWidget(ring);
        // Maximum stops the stack from growing beyond its size hint, which would stretch the
        // button inside it.
        lugar->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        _ocupado->vincular(reintentar);
        auto alternar = [lugar, ring, reintentar](bool ocupado) { lugar->setCurrentWidget(ocupado ? ring : static_cast<QWidget*>(reintentar)); };
        // The card can be built in the middle of an action, since _facturar calls _alCambiar
        // before its own action ends. The signal reports changes, so the current state has to be
        // applied by hand.
        alternar(_ocupado->ocupado());
        // The context is the stack, not the section: _ocupado outlives a replaced card, and the
        // connection must end with the widgets that the lambda points to.
        connect(_ocupado, &AccionOcupada::cambio, lugar, alternar);
        connect(reintentar, &QPushButton::clicked, this, [this] { _facturar(); });
        botones->addWidget(lugar);
    }
    columna->addWidget(filaDeBotones);
    return tarjeta;
}

// Serves both the first request and a retry, sending just the id of the sale. The section is
// tested again after the wait, because it can be destroyed before the answer comes.
QCoro::Task<void> FacturaArcaSeccion::_facturar()
{
    QPointer<FacturaArcaSeccion> self(this);
    auto accion = [self]() -> QCoro::Task<void> {
        auto repo = self->_container.read(arcaRepositoryProvider);
        auto pedido = repo->facturar(self->_venta.id);
        const ComprobanteArcaModel c = co_await std::move(pedido);
        if (!self)
            co_return;
        // A voucher without authorisation is a normal answer, not an exception: the reason is
        // shown, and the owner is still told below, because the voucher may have changed state.
        if (!c.autorizado())
            SnackBar::show(self, c.error.value_or(QStringLiteral("ARCA no la autorizó todavía.")));
        if (self->_alCambiar)
            self->_alCambiar();
    };
    auto ejecucion = _ocupado->ejecutar(accion, QString());
    co_await std::move(ejecucion);
}

// Asks the server once for the links of the invoice. The answer carries two: enlace is what gets
// copied, whatsapp is what gets opened.
QCoro::Task<void> FacturaArcaSeccion::_enviarWhatsApp(bool soloCopiar)
{
    QPointer<FacturaArcaSeccion> self(this);
    auto accion = [self, soloCopiar]() -> QCoro::Task<void> {
        auto repo = self->_container.read(arcaRepositoryProvider);
        // Read before the wait, while the section is known to exist. The link can then be opened
        // even if the section has closed by the time the answer arrives.
        auto opener = self->_container.read(urlOpenerProvider);
        auto pedido = repo->enlaceFactura(self->_venta.id);
        const EnlaceFacturaArca enlace = co_await std::move(pedido);
        if (soloCopiar) {
            // The copy is made whether or not the section still exists; only the notice needs it.
            QApplication::clipboard()->setText(enlace.enlace);
            if (self)
                SnackBar::show(self, QStringLiteral("Enlace copiado"));
            co_return;
        }
        // The address comes from the server: only a secure web address is handed to the system.
        const QUrl url(enlace.whatsapp);
        // A plain http address is refused as well. Throwing leaves the message to ejecutar, as
        // with a failed request, and openUrl is not reached.
        if (!UrlOpener::esHttps(url))
            throw std::runtime_error("El enlace de WhatsApp que mandó el servidor no es una dirección segura (https).");
        opener->openUrl(url);
    };
    auto ejecucion = _ocupado->ejecutar(accion, QString());
    co_await std::move(ejecucion);
}
