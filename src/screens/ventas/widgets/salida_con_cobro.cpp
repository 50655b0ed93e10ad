/*
 * Puts a question in front of leaving while a charged card or a sale in progress is pending. Both
 * functions answer at once: true means the caller leaves by itself, false means a dialog was
 * opened and salir may run later. Closing checks the sale in progress first and then hands over to
 * the check on the held charge, so up to two questions can follow each other.
 */
#include "screens/ventas/widgets/salida_con_cobro.h"

#include "controllers/venta_controller.h"
#include "providers/cart_providers.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

// A question whose safe answer is to stay: Enter (a scanner sends one after every code) and the
// initial focus never take the way out.
void preguntarAntesDeSalir(QWidget* parent, const QString& nombre, const QString& titulo, const QString& texto,
                           std::function<void()> alSalir)
{
    auto* pregunta = new QMessageBox(QMessageBox::Warning, titulo, texto, QMessageBox::NoButton, parent);
    pregunta->setObjectName(nombre);
    pregunta->setAttribute(Qt::WA_DeleteOnClose);
    // As the only button with the reject role, it is also what Escape presses.
    QPushButton* quedarme = pregunta->addButton(QStringLiteral("Quedarme"), QMessageBox::RejectRole);
    quedarme->setObjectName(QStringLiteral("posQuedarme"));
    pregunta->setDefaultButton(quedarme);
    QAbstractButton* irse = pregunta->addButton(QStringLiteral("Salir igual"), QMessageBox::DestructiveRole);
    irse->setObjectName(QStringLiteral("posSalirIgual"));
    // The zero timer runs the action from the event loop, after the click has finished, so a
    // second question or the closing of the parent does not start inside this box's handler.
    QObject::connect(irse, &QAbstractButton::clicked, pregunta,
                     [alSalir = std::move(alSalir)] { QTimer::singleShot(0, alSalir); });
    pregunta->open();
}

} // namespace

bool confirmarSalidaConCobro(ProviderContainer& container, QWidget* parent, std::function<void()> salir)
{
    // Without a cart nothing was charged (and reading it would make one).
    if (!container.isAlive(cartProvider) || !container.read(cartProvider)->intento().referenciaPoint())
        return true;
    preguntarAntesDeSalir(parent, QStringLiteral("posConfirmarSalida"), QStringLiteral("¿Salir sin registrar la venta?"),
                          QStringLiteral("La tarjeta ya se cobró y la venta todavía no se registró. "
                                         "Registrala con “Cobrar” en Nueva Venta antes de salir."),
                          std::move(salir));
    return false;
}

bool confirmarCierreConCobro(ProviderContainer& container, QWidget* parent, std::function<void()> salir)
{
    if (!container.isAlive(ventaControllerProvider) || !container.read(ventaControllerProvider)->state().isLoading)
        return confirmarSalidaConCobro(container, parent, std::move(salir));
    // The held card charge, if any, is asked about next.
    QPointer<QWidget> padre(parent);
    // The answer comes later, when the container or the parent may be gone; without a container
    // nothing runs.
    QPointer<ProviderContainer> contenedor(&container);
    preguntarAntesDeSalir(parent, QStringLiteral("posConfirmarSalidaEnVuelo"), QStringLiteral("¿Salir con una venta en curso?"),
                          QStringLiteral("La venta todavía se está registrando. Si salís ahora, queda guardada "
                                         "y se envía la próxima vez que ingreses a este negocio."),
                          [contenedor, padre, salir = std::move(salir)] {
                              // A true result means no second question was opened, so salir is
                              // called here; with false, that question holds its own copy. Either
                              // way it runs at most once.
                              if (contenedor && confirmarSalidaConCobro(*contenedor, padre, salir))
                                  salir();
                          });
    return false;
}
