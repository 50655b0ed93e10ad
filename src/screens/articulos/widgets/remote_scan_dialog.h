#pragma once

#include "screens/ventas/widgets/dialogo_de_emparejamiento.h"

#include <optional>

// "Escanear con el celular": pairs a phone (or reuses the one paired before) and closes with the
// first code it scans; "Cancelar" closes with nothing. Closing ends the realtime connection; the
// stored pairing session stays for the next opening.
class RemoteScanDialog : public DialogoDeEmparejamiento {
    Q_OBJECT
public:
    explicit RemoteScanDialog(ProviderContainer& container, QWidget* parent = nullptr);

    const std::optional<QString>& codigo() const { return _codigo; }

private:
    void codigoRecibido(const QString& codigo) override;

    std::optional<QString> _codigo;
    bool _cerrado = false; // a code has closed it
};
