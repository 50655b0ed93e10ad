/*
 * Runs the pairing of a phone and the channel connection for the dialogs derived from it. empezar
 * wires the panel and launches _iniciar, which reads the token, obtains a session, shows it and
 * connects; received codes go to codigoRecibido. Choosing another phone deletes the stored
 * session, disconnects and runs _iniciar again. After a wait, _terminado and _inicio tell a
 * coroutine whether it may still touch the panel.
 */
#include "screens/ventas/widgets/dialogo_de_emparejamiento.h"

#include "app/snack_bar.h"
#include "core/state/async_value.h"
#include "core/widgets/panel_de_emparejamiento.h"
#include "providers/core_providers.h"
#include "providers/sesiones_pos_providers.h"

#include <QPointer>
#include <stdexcept>

DialogoDeEmparejamiento::DialogoDeEmparejamiento(ProviderContainer& container, QString errorDeInicio, QString sinSesion,
                                                 QWidget* parent)
    : QDialog(parent), _container(container), _errorDeInicio(std::move(errorDeInicio)), _sinSesion(std::move(sinSesion)),
      _storage(container.read(secureStorageServiceProvider)),
      _cliente(new ReverbClient(*container.read(reverbAjustesProvider), this))
{
}

DialogoDeEmparejamiento::~DialogoDeEmparejamiento()
{
    // A dialog destroyed along with its parent may not emit finished, so the flag is set here as
    // well.
    _terminado = true;
}

void DialogoDeEmparejamiento::empezar(PanelDeEmparejamiento* panel)
{
    _panel = panel;
    connect(_panel, &PanelDeEmparejamiento::usarOtroCelular, this, [this] { sinEsperar(_usarOtroCelular(), this); });
    connect(_cliente, &ReverbClient::estadoDelCanal, _panel, &PanelDeEmparejamiento::setCanalListo);
    // However it closes, the realtime connection ends with it.
    connect(this, &QDialog::finished, this, [this] {
        _terminado = true;
        auto fin = _cliente->desconectar();
    });
    // Comes last because a QCoro task starts running at the call: the panel and its connections
    // must be in place by then.
    sinEsperar(_iniciar(), this);
}

QCoro::Task<void> DialogoDeEmparejamiento::_iniciar()
{
    QPointer<DialogoDeEmparejamiento> self(this);
    // Numbers the starts: the first holds 1, and a restart makes _inicio 2. When the first one
    // resumes with its 1, vigente is false and it stops before touching the panel.
    const int inicio = ++_inicio;
    auto vigente = [&] { return self && abierto() && _inicio == inicio; };
    try {
        auto lecturaToken = _storage->getToken();
        const std::optional<QString> token = co_await std::move(lecturaToken);
        if (!token)
            throw std::runtime_error(_sinSesion.toStdString());
        if (!vigente())
            co_return;
        if (!_repo)
            _repo = _container.read(sesionesPosRepositoryProvider);
        // These copies keep both services alive while sesionPosVigente, which receives them by
        // reference, is waiting, even if the dialog is destroyed meanwhile.
        auto storage = _storage;
        auto repo = _repo;
        auto obtencion = sesionPosVigente(*storage, *repo);
        const SesionPosVigente sesion = co_await std::move(obtencion);
        if (!vigente())
            co_return;
        _panel->mostrarSesion(sesion.pairingToken, sesion.reutilizada);
        QPointer<DialogoDeEmparejamiento> dialogo(this);
        auto conexion = _cliente->conectarASesion(
            [dialogo](const QString& codigo) {
                if (dialogo)
                    dialogo->codigoRecibido(codigo);
            },
            sesion.id, *token);
        co_await std::move(conexion);
    } catch (...) {
        // A failure of a closed or replaced start is dropped, since the panel then no longer
        // belongs to it.
        if (vigente())
            _panel->mostrarError(_errorDeInicio + errorText(std::current_exception()));
    }
}

QCoro::Task<void> DialogoDeEmparejamiento::_usarOtroCelular()
{
    QPointer<DialogoDeEmparejamiento> self(this);
    auto storage = _storage;
    // The stored session goes first; otherwise the new start could find it and reuse the old
    // phone.
    auto borrado = storage->deletePairingSession();
    co_await std::move(borrado);
    // Existence is enough at this point, so a closed dialog still disconnects. The panel steps
    // after that also need it open.
    if (!self)
        co_return;
    auto desconexion = _cliente->desconectar();
    co_await std::move(desconexion);
    if (!self || !abierto())
        co_return;
    alCambiarDeCelular();
    _panel->mostrarEspera();
    auto inicio = _iniciar();
    co_await std::move(inicio);
}
