#pragma once

#include "screens/caja/widgets/dialogo_de_caja.h"

#include <QCoroTask>
#include <memory>
#include <optional>

class SecureStorageService;

struct AperturaDeCaja {
    qint64 montoInicial = 0; // cents
    std::optional<QString> nombreDispositivo;

    bool operator==(const AperturaDeCaja&) const = default;
};

// "Abrir caja": the counter's name (remembered on this device) and the opening float. "Abrir"
// stores the name, even an empty one, and closes with the float; a negative or unreadable amount
// leaves it open.
class AbrirCajaDialog : public DialogoDeCaja {
    Q_OBJECT
public:
    AbrirCajaDialog(std::shared_ptr<SecureStorageService> storage, QWidget* parent = nullptr);

    const std::optional<AperturaDeCaja>& resultado() const { return _resultado; }

protected:
    void confirmar() override;

private:
    QCoro::Task<void> _leerNombre();
    QCoro::Task<void> _guardarYCerrar(AperturaDeCaja apertura);

    std::shared_ptr<SecureStorageService> _storage;
    AppTextField* _nombre;
    AppTextField* _monto;
    bool _guardando = false;
    std::optional<AperturaDeCaja> _resultado;
};
