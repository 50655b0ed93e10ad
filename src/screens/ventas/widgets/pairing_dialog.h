#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QStringList>

class PanelDeEmparejamiento;
class ProviderContainer;
class QListWidget;
class ReverbClient;
class SecureStorageService;
class SesionesPosRepository;

// "Emparejar celular": pairs a phone (or reuses the one paired before); every code it scans is
// looked up and, when it is one of the shop's articles, one unit goes into the cart. The log shows
// each code's fate, newest first. Closing ends the realtime connection; the stored pairing
// session stays for the next opening.
class PairingDialog : public QDialog {
    Q_OBJECT
public:
    explicit PairingDialog(ProviderContainer& container, QWidget* parent = nullptr);
    ~PairingDialog() override;

    PanelDeEmparejamiento* panel() const { return _panel; }
    ReverbClient* cliente() const { return _cliente; }
    const QStringList& log() const { return _log; }

private:
    QCoro::Task<void> _iniciar();
    QCoro::Task<void> _onCodigoEscaneado(QString codigo);
    QCoro::Task<void> _usarOtroCelular();
    void _anotar(const QString& linea);
    bool _abierto() const { return !_terminado; }

    ProviderContainer& _container;
    std::shared_ptr<SesionesPosRepository> _sesionesPosRepository; // read when first needed
    std::shared_ptr<SecureStorageService> _storage;
    ReverbClient* _cliente;
    PanelDeEmparejamiento* _panel;
    QWidget* _registro;
    QListWidget* _lista;
    QStringList _log;
    bool _terminado = false;
    int _inicio = 0;
};
