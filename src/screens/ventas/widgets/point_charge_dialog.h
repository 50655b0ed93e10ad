#pragma once

#include "core/reloj/temporizador.h"
#include "models/point_device_model.h"

#include <QCoroTask>
#include <QDialog>
#include <QList>
#include <memory>
#include <optional>

class MercadoPagoRepository;
class ProviderContainer;
class QHBoxLayout;
class QVBoxLayout;

// "Cobrar con Point": sends the amount to one of the shop's Point terminals as a payment intent
// and waits for the card, polling every 2 seconds; after 45 ticks it cancels and checks. It
// returns the payment-intent id (paid), "manual" (the cashier records the card sale without the
// terminal) or nothing. A cancel is never taken for granted: the intent is read again afterwards,
// since the card may have gone through just before; so is "Registrar sin Point" while an intent is
// held, so that a card approved late goes with its sale. In the error stage Enter and the focus
// take "Cerrar": recording a sale without a charge is always chosen on purpose.
class PointChargeDialog : public QDialog {
    Q_OBJECT
public:
    enum class Etapa { cargandoDispositivos, eligiendoDispositivo, activandoModo, esperandoPago, aprobado, error };

    static constexpr std::chrono::milliseconds kPeriodo{2000};
    static constexpr int kTicksMaximos = 45;
    static constexpr std::chrono::milliseconds kPausaAprobado{600};

    PointChargeDialog(ProviderContainer& container, qint64 monto, QWidget* parent = nullptr);
    ~PointChargeDialog() override;

    qint64 monto() const { return _monto; }
    Etapa etapa() const { return _etapa; }
    const std::optional<QString>& mensajeDeError() const { return _error; }
    // A state query of the polling is out.
    bool consultando() const { return _consultando; }
    // Set once the dialog closed: the payment-intent id, "manual", or nothing.
    const std::optional<QString>& resultado() const { return _resultado; }

    // Escape and the window's close button do what "Cerrar" and "Cancelar" do.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> _cargarDispositivos();
    QCoro::Task<void> _activarModoIntegrado();
    QCoro::Task<void> _iniciarCobro(PointDeviceModel terminal);
    void _tick();
    QCoro::Task<void> _consultar();
    void _cerrarAprobado(QString paymentIntentId);
    void _cancelar();
    QCoro::Task<void> _cancelarYVerificar();
    QCoro::Task<void> _registrarSinPoint();
    void _enfocarCerrar();
    void _cerrar(std::optional<QString> valor);
    void _detenerPolling();

    void _irA(Etapa etapa, std::optional<QString> error = std::nullopt);
    void _construir();
    void _construirBotones();

    ProviderContainer& _container;
    std::shared_ptr<Temporizador> _temporizador;
    qint64 _monto;

    Etapa _etapa = Etapa::cargandoDispositivos;
    QList<PointDeviceModel> _integradas;
    QList<PointDeviceModel> _noIntegradas;
    bool _activando = false;
    std::optional<QString> _error;
    std::unique_ptr<Temporizador::Marcha> _polling;
    std::optional<QString> _terminalId;
    std::optional<QString> _paymentIntentId;
    bool _cancelando = false;
    bool _verificando = false; // "Registrar sin Point" asks the terminal first
    bool _consultando = false;
    int _ticks = 0;
    std::shared_ptr<MercadoPagoRepository> _repoDelCobro; // the polling keeps the one the charge started with

    bool _cerrado = false;
    std::optional<QString> _resultado;

    QWidget* _contenido;
    QVBoxLayout* _capaContenido;
    QHBoxLayout* _capaBotones;
};
