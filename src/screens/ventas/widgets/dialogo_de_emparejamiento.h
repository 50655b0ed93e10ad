#pragma once

#include <QCoroTask>
#include <QDialog>
#include <memory>

class PanelDeEmparejamiento;
class ProviderContainer;
class ReverbClient;
class SecureStorageService;
class SesionesPosRepository;

// What the two phone dialogs share: pair a phone (or reuse the one paired before), listen on its
// channel, "Usar otro celular", and end the realtime connection however the dialog closes. The
// stored pairing session stays for the next opening. Each dialog builds its own layout around
// the panel and says what a received code does.
class DialogoDeEmparejamiento : public QDialog {
    Q_OBJECT
public:
    ~DialogoDeEmparejamiento() override;

    PanelDeEmparejamiento* panel() const { return _panel; }
    ReverbClient* cliente() const { return _cliente; }

protected:
    // `errorDeInicio` heads a failure to start; `sinSesion` is the failure when nobody is signed in.
    DialogoDeEmparejamiento(ProviderContainer& container, QString errorDeInicio, QString sinSesion, QWidget* parent);

    // Called once at the end of the dialog's constructor, with the panel it laid out.
    void empezar(PanelDeEmparejamiento* panel);
    virtual void codigoRecibido(const QString& codigo) = 0;
    // After "Usar otro celular" dropped the old session, before the new one starts.
    virtual void alCambiarDeCelular() {}
    bool abierto() const { return !_terminado; }

    ProviderContainer& _container;

private:
    QCoro::Task<void> _iniciar();
    QCoro::Task<void> _usarOtroCelular();

    QString _errorDeInicio;
    QString _sinSesion;
    std::shared_ptr<SesionesPosRepository> _repo; // read when first needed
    std::shared_ptr<SecureStorageService> _storage;
    ReverbClient* _cliente;
    PanelDeEmparejamiento* _panel = nullptr;
    bool _terminado = false; // closed in any way
    int _inicio = 0;         // the start in force; an earlier one stops
};
