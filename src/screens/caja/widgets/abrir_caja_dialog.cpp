/*
 * Asks for the counter's name and the opening float, and saves the name before it reports any
 * result. The remembered name is read in the background while the dialog can already be used.
 * Confirming checks the amount, awaits the save and only then sets the result and accepts, so a
 * save that throws leaves the dialog open.
 */
#include "screens/caja/widgets/abrir_caja_dialog.h"

#include "app/snack_bar.h"
#include "core/formato/formato.h"
#include "services/secure_storage_service.h"

#include <QPointer>

AbrirCajaDialog::AbrirCajaDialog(std::shared_ptr<SecureStorageService> storage, QWidget* parent)
    : DialogoDeCaja(QStringLiteral("Abrir caja"), QStringLiteral("Abrir"), parent), _storage(std::move(storage))
{
    setObjectName(QStringLiteral("abrirCajaDialog"));
    _nombre = campoDeTexto(QStringLiteral("Nombre de este mostrador (opcional)"), "aperturaNombre",
                           QStringLiteral("Ej: Mostrador 1"));
    _monto = campoDeMonto(QStringLiteral("Monto inicial"), "aperturaMonto");
    setTabOrder(_nombre, _monto);
    enfocarAlAbrir(_monto);
    connect(this, &QDialog::rejected, this, [this] { _resultado.reset(); });
    sinEsperar(_leerNombre(), this);
}

QCoro::Task<void> AbrirCajaDialog::_leerNombre()
{
    QPointer<AbrirCajaDialog> self(this);
    auto storage = _storage;
    auto lectura = storage->getDeviceNombre();
    const std::optional<QString> nombre = co_await std::move(lectura);
    // Not over a name the cashier already started typing.
    if (self && nombre && _nombre->text().isEmpty())
        _nombre->setText(*nombre);
}

void AbrirCajaDialog::confirmar()
{
    // The `true` admits a float of 0. The amount is read before the flag is tested, so its error
    // text is updated even during a save; a second Enter then stops here instead of starting
    // another save.
    const auto monto = leerMonto(_monto, true);
    if (!monto || _guardando)
        return;
    const QString nombre = _nombre->text().trimmed();
    sinEsperar(_guardarYCerrar({*monto, nombre.isEmpty() ? std::nullopt : std::optional<QString>(nombre)}), this,
               QStringLiteral("No se pudo guardar el nombre: "));
}

QCoro::Task<void> AbrirCajaDialog::_guardarYCerrar(AperturaDeCaja apertura)
{
    QPointer<AbrirCajaDialog> self(this);
    auto storage = _storage;
    _guardando = true;
    // Lowers the flag on each way out of the coroutine, an exception from the save included, so
    // that confirming works again. The QPointer covers a dialog destroyed during the wait.
    struct Fin {
        QPointer<AbrirCajaDialog> d;
        ~Fin() { if (d) d->_guardando = false; }
    } fin{self};
    // The repository sends the stored name with the opening, also when it is replayed later.
    auto guardado = storage->saveDeviceNombre(apertura.nombreDispositivo.value_or(QString()));
    co_await std::move(guardado);
    if (!self)
        co_return;
    _resultado = std::move(apertura);
    accept();
}
