#include "screens/ventas/widgets/salida_con_cobro.h"

#include "controllers/venta_controller.h"
#include "providers/cart_providers.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

bool confirmarSalidaConCobro(ProviderContainer& container, QWidget* parent, std::function<void()> salir)
{
    // Without a cart nothing was charged (and reading it would make one).
    if (!container.isAlive(cartProvider) || !container.read(cartProvider)->intento().referenciaPoint())
        return true;
    auto* pregunta = new QMessageBox(QMessageBox::Warning, QStringLiteral("¿Salir sin registrar la venta?"),
                                     QStringLiteral("La tarjeta ya se cobró y la venta todavía no se registró. "
                                                    "Registrala con “Cobrar” en Nueva Venta antes de salir."),
                                     QMessageBox::NoButton, parent);
    pregunta->setObjectName(QStringLiteral("posConfirmarSalida"));
    pregunta->setAttribute(Qt::WA_DeleteOnClose);
    pregunta->addButton(QStringLiteral("Quedarme"), QMessageBox::RejectRole)->setObjectName(QStringLiteral("posQuedarme"));
    QAbstractButton* irse = pregunta->addButton(QStringLiteral("Salir igual"), QMessageBox::DestructiveRole);
    irse->setObjectName(QStringLiteral("posSalirIgual"));
    QObject::connect(irse, &QAbstractButton::clicked, pregunta, [salir = std::move(salir)] { QTimer::singleShot(0, salir); });
    pregunta->open();
    return false;
}

bool confirmarCierreConCobro(ProviderContainer& container, QWidget* parent, std::function<void()> salir)
{
    if (!container.isAlive(ventaControllerProvider) || !container.read(ventaControllerProvider)->state().isLoading)
        return confirmarSalidaConCobro(container, parent, std::move(salir));
    auto* pregunta = new QMessageBox(QMessageBox::Warning, QStringLiteral("¿Salir con una venta en curso?"),
                                     QStringLiteral("La venta todavía se está registrando. Si salís ahora, queda guardada "
                                                    "y se envía la próxima vez que ingreses a este negocio."),
                                     QMessageBox::NoButton, parent);
    pregunta->setObjectName(QStringLiteral("posConfirmarSalidaEnVuelo"));
    pregunta->setAttribute(Qt::WA_DeleteOnClose);
    pregunta->addButton(QStringLiteral("Quedarme"), QMessageBox::RejectRole)->setObjectName(QStringLiteral("posQuedarme"));
    QAbstractButton* irse = pregunta->addButton(QStringLiteral("Salir igual"), QMessageBox::DestructiveRole);
    irse->setObjectName(QStringLiteral("posSalirIgual"));
    // The held card charge, if any, is asked about next.
    QPointer<QWidget> padre(parent);
    QPointer<ProviderContainer> contenedor(&container);
    QObject::connect(irse, &QAbstractButton::clicked, pregunta, [contenedor, padre, salir = std::move(salir)] {
        QTimer::singleShot(0, [contenedor, padre, salir] {
            if (contenedor && confirmarSalidaConCobro(*contenedor, padre, salir))
                salir();
        });
    });
    pregunta->open();
    return false;
}
