#pragma once

#include <QCoroTask>
#include <QDialog>
#include <optional>

class PanelDeEmparejamiento;
class ProviderContainer;
class ReverbClient;
class SecureStorageService;
class SesionesPosRepository;

// "Escanear con el celular": pairs a phone (or reuses the one paired before) and closes with the
// first code it scans; "Cancelar" closes with nothing. Closing ends the realtime connection; the
// stored pairing session stays for the next opening.
class RemoteScanDialog : public QDialog {
    Q_OBJECT
public:
    explicit RemoteScanDialog(ProviderContainer& container, QWidget* parent = nullptr);
    ~RemoteScanDialog() override;

    const std::optional<QString>& codigo() const { return _codigo; }
    PanelDeEmparejamiento* panel() const { return _panel; }
    ReverbClient* cliente() const { return _cliente; }

private:
    QCoro::Task<void> _iniciar();
    QCoro::Task<void> _usarOtroCelular();
    void _onCodigo(const QString& codigo);
    bool _abierto() const { return !_terminado; }

    ProviderContainer& _container;
    std::shared_ptr<SesionesPosRepository> _repo; // read when first needed
    std::shared_ptr<SecureStorageService> _storage;
    ReverbClient* _cliente;
    PanelDeEmparejamiento* _panel;
    std::optional<QString> _codigo;
    bool _cerrado = false;   // a code has closed it
    bool _terminado = false; // closed in any way
    int _inicio = 0;         // the start in force; an earlier one stops
};
