/*
 * Shows the outcome of a finished sale: title, number and total, the state of its invoice, and the
 * actions that fit. Everything is built once in the constructor from the stored sale, so a later
 * change in the invoice does not appear in an open dialog. The printing buttons leave the dialog
 * open, while "Nueva venta" clears the sale controller and accepts.
 */
#include "screens/ventas/widgets/venta_resultado_dialog.h"

#include "app/snack_bar.h"
#include "controllers/venta_controller.h"
#include "core/formato/formato.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "core/widgets/tono.h"
#include "screens/ventas/widgets/factura_arca.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* texto(const QString& t, const QFont& fuente, const char* nombre, QWidget* parent)
{
    auto* l = new QLabel(t, parent);
    l->setObjectName(QString::fromLatin1(nombre));
    l->setFont(fuente);
    l->setWordWrap(true);
    // Lets the cashier select and copy texts such as the invoice number or the CAE.
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

QPushButton* accion(const QString& t, const char* icono, const char* nombre, QWidget* parent)
{
    auto* b = new QPushButton(t, parent);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setIcon(materialIcon(QString::fromLatin1(icono), 18, QColor::fromRgba(AppColors::indigo)));
    b->setIconSize(QSize(18, 18));
    b->setCursor(Qt::PointingHandCursor);
    // Keeps Enter away from the printing buttons and on "Nueva venta", the default.
    b->setAutoDefault(false);
    return b;
}

} // namespace

QString VentaResultadoDialog::resumen(const VentaModel& venta)
{
    // The total is held in hundredths: 150000 becomes 1500.0 before formatting.
    const QString total = QStringLiteral("Total: ") + pesos(double(venta.total) / 100.0);
    // A sale saved offline shows no number, only the notice that it will synchronise and the
    // total.
    if (venta.offline)
        return QStringLiteral("Se sincroniza sola apenas vuelva internet.\n") + total;
    return QStringLiteral("Venta #") + (venta.numero ? QString::number(*venta.numero) : QString()) + u'\n' + total;
}

VentaResultadoDialog::VentaResultadoDialog(ProviderContainer& container, VentaModel venta, Opciones opciones,
                                           QWidget* parent)
    : QDialog(parent), _container(container), _venta(std::move(venta))
{
    setObjectName(QStringLiteral("ventaResultado"));
    // The parameter has been moved from by now, so everything from here on reads _venta.
    const QString titulo = _venta.offline ? QStringLiteral("Venta guardada sin conexión") : QStringLiteral("¡Venta registrada!");
    setWindowTitle(titulo);
    setMinimumWidth(420);

    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(24, 20, 24, 16);
    columna->setSpacing(12);

    auto* cabecera = new QHBoxLayout;
    cabecera->setSpacing(12);
    auto* icono = new QLabel(this);
    icono->setPixmap(materialPixmap(_venta.offline ? QStringLiteral("cloud_off") : QStringLiteral("check_circle"), 32,
                                    QColor::fromRgba(_venta.offline ? AppColors::amber : AppColors::green)));
    cabecera->addWidget(icono);
    cabecera->addWidget(texto(titulo, AppTheme::font(20, QFont::Bold), "resultadoTitulo", this), 1);
    columna->addLayout(cabecera);
    columna->addWidget(texto(resumen(_venta), AppTheme::font(15), "resultadoResumen", this));

    // The invoice line: the voucher's state, or that it waits for the synchronisation.
    const std::optional<ComprobanteArcaModel>& c = _venta.comprobanteArca;
    QString linea;
    // Amber covers both waiting cases, a voucher still pending and an invoice left for the
    // synchronisation; only an authorised or a rejected voucher changes it.
    Tono tono = Tono::ambar;
    // A voucher decides the line even on an offline sale. With no voucher, only an offline sale
    // that asked for an invoice gets a line; otherwise linea stays empty and no label is added.
    if (c) {
        if (c->autorizado()) {
            linea = c->nombreTipo + u' ' + c->numeroCompleto.value_or(QString()) + QStringLiteral("\nCAE ") + c->cae.value_or(QString());
            tono = Tono::verde;
        } else if (c->rechazado()) {
            linea = QStringLiteral("ARCA rechazó la factura: ") + c->error.value_or(QString());
            tono = Tono::rojo;
        } else {
            linea = QStringLiteral("La factura queda pendiente: se pide sola apenas ARCA responda.");
        }
    } else if (_venta.offline && opciones.facturaAlSincronizar) {
        linea = QStringLiteral("La factura se hace al sincronizar.");
    }
    if (!linea.isEmpty()) {
        auto* factura = texto(linea, AppTheme::font(14, QFont::DemiBold), "resultadoFactura", this);
        aplicarTono(factura, tono);
        columna->addWidget(factura);
    }

    columna->addSpacing(8);
    auto* acciones = new QHBoxLayout;
    acciones->setSpacing(8);
    acciones->addStretch();
    // Only an authorised voucher can be printed as an invoice; a pending or rejected one gets
    // neither button. Both call the same function, and the extra true selects the ticket format.
    if (c && c->autorizado()) {
        auto* ticket = accion(QStringLiteral("Ticket"), "receipt", "resultadoTicket", this);
        auto* a4 = accion(QStringLiteral("Factura A4"), "picture_as_pdf", "resultadoFacturaA4", this);
        connect(ticket, &QPushButton::clicked, this,
                [this] { sinEsperar(imprimirFactura(_container, this, _venta, true), this); });
        connect(a4, &QPushButton::clicked, this, [this] { sinEsperar(imprimirFactura(_container, this, _venta), this); });
        acciones->addWidget(ticket);
        acciones->addWidget(a4);
    }
    // This button depends only on whether the caller supplied a function, not on the voucher, so
    // it can stand next to the two above.
    if (opciones.imprimirTicket) {
        auto* fiscal = accion(QStringLiteral("Imprimir ticket"), "print", "resultadoTicketFiscal", this);
        // The function is copied into the handler because opciones is a constructor parameter and
        // no longer exists when the click comes.
        connect(fiscal, &QPushButton::clicked, this, [f = opciones.imprimirTicket] { f(); });
        acciones->addWidget(fiscal);
    }
    auto* nueva = new QPushButton(QStringLiteral("Nueva venta"), this);
    nueva->setObjectName(QStringLiteral("resultadoNuevaVenta"));
    nueva->setProperty("variant", QStringLiteral("filled"));
    nueva->setCursor(Qt::PointingHandCursor);
    nueva->setDefault(true);
    nueva->setFocus();
    // The controller is cleared before accept(), so whoever reacts to the accepted dialog already
    // finds it reset.
    connect(nueva, &QPushButton::clicked, this, [this] {
        _container.read(ventaControllerProvider)->limpiar();
        accept();
    });
    acciones->addWidget(nueva);
    columna->addLayout(acciones);
}
