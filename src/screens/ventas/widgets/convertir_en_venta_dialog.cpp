/*
 * Asks for the payment method of a sale and then converts a document into that sale.
 * convertirEnVenta asks through preguntar and runs the caller's convertir through ejecutar, both
 * on the same AccionOcupada. Its result is empty when the dialog was rejected, the screen went
 * away, the method needs a customer that the document lacks, or the conversion produced no sale.
 */
#include "screens/ventas/widgets/convertir_en_venta_dialog.h"

#include "core/theme/app_colors.h"
#include "app/snack_bar.h"
#include "core/theme/app_theme.h"
#include "core/widgets/accion_ocupada.h"
#include "screens/ventas/widgets/forma_pago_selector.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

ConvertirEnVentaDialog::ConvertirEnVentaDialog(const QString& nombre, QWidget* parent) : QDialog(parent)
{
    setObjectName(nombre);
    setWindowTitle(QStringLiteral("Convertir en venta"));
    // Wide enough for the five methods on one line: a wrapped row is not measured by a window.
    setMinimumWidth(620);
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(24, 20, 24, 16);
    columna->setSpacing(16);
    auto* titulo = new QLabel(QStringLiteral("Convertir en venta"), this);
    titulo->setFont(AppTheme::font(19, QFont::Bold));
    titulo->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppColors::navy).name()));
    columna->addWidget(titulo);
    _selector = new FormaPagoSelector(
        QStringLiteral("efectivo"), [this](const QString& forma) { _selector->setValue(forma); },
        {QStringLiteral("efectivo"), QStringLiteral("tarjeta"), QStringLiteral("transferencia"),
         QStringLiteral("mercado_pago"), QStringLiteral("cuenta_corriente")},
        true, this);
    _selector->setObjectName(QStringLiteral("formaPagoSelector"));
    columna->addWidget(_selector);
    auto* acciones = new QHBoxLayout;
    acciones->addStretch();
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("cancelarButton"));
    cancelar->setProperty("variant", QStringLiteral("text"));
    auto* confirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    confirmar->setObjectName(QStringLiteral("confirmarButton"));
    confirmar->setProperty("variant", QStringLiteral("filled"));
    confirmar->setMinimumWidth(120);
    for (QPushButton* b : {cancelar, confirmar}) {
        b->setAutoDefault(false);
        acciones->addWidget(b);
    }
    // Enter with no method focused leaves the document as it is.
    cancelar->setDefault(true);
    columna->addSpacing(4);
    columna->addLayout(acciones);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirmar, &QPushButton::clicked, this, &QDialog::accept);
}

void ConvertirEnVentaDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // On the method, not on "Confirmar": a second Enter must not turn the document into a sale.
    QTimer::singleShot(0, _selector, [selector = _selector] {
        if (QPushButton* elegido = selector->boton(selector->value()))
            elegido->setFocus(Qt::TabFocusReason);
    });
}

QString ConvertirEnVentaDialog::forma() const
{
    return _selector->value();
}

QCoro::Task<std::optional<VentaModel>> convertirEnVenta(QWidget* pantalla, AccionOcupada* ocupada, QString nombreDialogo,
                                                        bool tieneCliente, QString sinCliente,
                                                        std::function<QCoro::Task<VentaModel>(QString forma)> convertir)
{
    // The screen and the dialog can both be destroyed during the wait, the dialog along with its
    // parent window, so each is watched by its own pointer.
    QPointer<QWidget> self(pantalla);
    QPointer<ConvertirEnVentaDialog> dialogo = new ConvertirEnVentaDialog(nombreDialogo, pantalla->window());
    auto pregunta = ocupada->preguntar(dialogo);
    const int resultado = co_await std::move(pregunta);
    // The method is read before the dialog is deleted. An empty string stands for no answer:
    // rejected, or the dialog is gone.
    const QString forma = dialogo && resultado == QDialog::Accepted ? dialogo->forma() : QString();
    // Deleting a null pointer does nothing, which covers a dialog already destroyed with its
    // window.
    delete dialogo.data();
    if (!self || forma.isEmpty())
        co_return std::nullopt;
    // Checked before convertir is called, so a refusal sends no conversion request.
    if (forma == QLatin1String("cuenta_corriente") && !tieneCliente) {
        SnackBar::show(pantalla, sinCliente);
        co_return std::nullopt;
    }
    // The action returns no value, so the sale travels through this shared holder. It stays empty
    // if convertir throws, and the function then returns an empty optional.
    auto venta = std::make_shared<std::optional<VentaModel>>();
    auto accion = [convertir, forma, venta]() -> QCoro::Task<void> {
        auto pedido = convertir(forma);
        *venta = co_await std::move(pedido);
    };
    auto ejecucion = ocupada->ejecutar(accion, QStringLiteral("No se pudo convertir: "));
    co_await std::move(ejecucion);
    // The screen is not tested again here: the sale exists by now and the caller has to learn of
    // it.
    co_return *venta;
}
