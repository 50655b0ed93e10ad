#include "screens/articulos/widgets/remote_scan_dialog.h"

#include "app/snack_bar.h"
#include "core/state/async_value.h"
#include "core/theme/app_theme.h"
#include "core/widgets/panel_de_emparejamiento.h"
#include "providers/core_providers.h"
#include "providers/sesiones_pos_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

RemoteScanDialog::RemoteScanDialog(ProviderContainer& container, QWidget* parent)
    : QDialog(parent), _container(container), _storage(container.read(secureStorageServiceProvider)),
      _cliente(new ReverbClient(*container.read(reverbAjustesProvider), this))
{
    setObjectName(QStringLiteral("remoteScanDialog"));
    setWindowTitle(QStringLiteral("Escanear con el celular"));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(24, 20, 24, 16);
    columna->setSpacing(14);
    setFixedWidth(368);

    auto* titulo = new QLabel(QStringLiteral("Escanear con el celular"), this);
    titulo->setFont(AppTheme::font(20, QFont::DemiBold));
    columna->addWidget(titulo);

    _panel = new PanelDeEmparejamiento(
        {.yaEmparejado = QStringLiteral("Celular ya emparejado — escaneá el código de barras."),
         .pieDelQr = QStringLiteral("Después escaneá el código de barras del producto — se completa solo. Queda "
                                    "emparejado para todo el día."),
         .esperaAlEstarEmparejado = true},
        this);
    columna->addWidget(_panel);

    auto* acciones = new QHBoxLayout;
    acciones->addStretch();
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("cancelarButton"));
    cancelar->setProperty("variant", QStringLiteral("text"));
    cancelar->setAutoDefault(false);
    acciones->addWidget(cancelar);
    columna->addLayout(acciones);

    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(_panel, &PanelDeEmparejamiento::usarOtroCelular, this, [this] { sinEsperar(_usarOtroCelular(), this); });
    connect(_cliente, &ReverbClient::estadoDelCanal, _panel, &PanelDeEmparejamiento::setCanalListo);
    // However it closes, the realtime connection ends with it.
    connect(this, &QDialog::finished, this, [this] {
        _terminado = true;
        auto fin = _cliente->desconectar();
    });
    sinEsperar(_iniciar(), this);
}

RemoteScanDialog::~RemoteScanDialog()
{
    _terminado = true;
}

QCoro::Task<void> RemoteScanDialog::_iniciar()
{
    QPointer<RemoteScanDialog> self(this);
    const int inicio = ++_inicio;
    auto vigente = [&] { return self && _abierto() && _inicio == inicio; };
    try {
        auto lecturaToken = _storage->getToken();
        const std::optional<QString> token = co_await std::move(lecturaToken);
        if (!token)
            throw std::runtime_error("Exception: Sesión no válida.");
        if (!vigente())
            co_return;
        if (!_repo)
            _repo = _container.read(sesionesPosRepositoryProvider);
        auto storage = _storage;
        auto repo = _repo;
        auto obtencion = sesionPosVigente(*storage, *repo);
        const SesionPosVigente sesion = co_await std::move(obtencion);
        if (!vigente())
            co_return;
        _panel->mostrarSesion(sesion.pairingToken, sesion.reutilizada);
        QPointer<RemoteScanDialog> dialogo(this);
        auto conexion = _cliente->conectarASesion(
            [dialogo](const QString& codigo) {
                if (dialogo)
                    dialogo->_onCodigo(codigo);
            },
            sesion.id, *token);
        co_await std::move(conexion);
    } catch (...) {
        if (vigente())
            _panel->mostrarError(QStringLiteral("No pudimos iniciar el escaneo: ") + errorText(std::current_exception()));
    }
}

void RemoteScanDialog::_onCodigo(const QString& codigo)
{
    if (_cerrado || !_abierto())
        return;
    _cerrado = true;
    _codigo = codigo;
    accept();
}

QCoro::Task<void> RemoteScanDialog::_usarOtroCelular()
{
    QPointer<RemoteScanDialog> self(this);
    auto storage = _storage;
    auto borrado = storage->deletePairingSession();
    co_await std::move(borrado);
    if (!self)
        co_return;
    auto desconexion = _cliente->desconectar();
    co_await std::move(desconexion);
    if (!self || !_abierto())
        co_return;
    _panel->mostrarEspera();
    auto inicio = _iniciar();
    co_await std::move(inicio);
}
