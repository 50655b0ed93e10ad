#include "screens/ventas/widgets/salida_con_cobro.h"

#include "providers/cart_providers.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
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
    QPushButton* quedarme = pregunta->addButton(QStringLiteral("Quedarme"), QMessageBox::RejectRole);
    quedarme->setObjectName(QStringLiteral("posQuedarme"));
    // Enter (a scanner sends one after every code) never leaves the charge behind.
    pregunta->setDefaultButton(quedarme);
    QAbstractButton* irse = pregunta->addButton(QStringLiteral("Salir igual"), QMessageBox::DestructiveRole);
    irse->setObjectName(QStringLiteral("posSalirIgual"));
    QObject::connect(irse, &QAbstractButton::clicked, pregunta, [salir = std::move(salir)] { QTimer::singleShot(0, salir); });
    pregunta->open();
    return false;
}
