#include "services/reverb_client.h"

#include "core/app_settings.h"
#include "core/network/api_client.h"
#include "core/network/json.h"
#include "services/pusher_conexion.h"

#include <QDebug>
#include <QUrlQuery>

#include <coroutine>

namespace {
const QString kEvento = QStringLiteral("codigo.escaneado");
// What the connection query says about this client.
const QString kNombreCliente = QStringLiteral("ordavio-qt");
const QString kVersionCliente = QStringLiteral("1.0");
} // namespace

bool RealtimeConfig::_isProduction(const QUrl& apiBase)
{
    return apiBase.toString().startsWith(QLatin1String("https"));
}

RealtimeServidor RealtimeConfig::de(const QUrl& apiBase)
{
    const bool produccion = _isProduction(apiBase);
    return {produccion ? QStringLiteral("wss") : QStringLiteral("ws"), apiBase.host(), produccion ? 443 : 8080};
}

QString RealtimeConfig::scheme()
{
    return de(ApiClientSettings::defaults().baseUrl).scheme;
}

QString RealtimeConfig::host()
{
    return de(ApiClientSettings::defaults().baseUrl).host;
}

int RealtimeConfig::port()
{
    return de(ApiClientSettings::defaults().baseUrl).port;
}

ReverbAjustes ReverbAjustes::deApi(const QUrl& apiBase)
{
    ReverbAjustes a;
    a.apiBase = apiBase;
    a.servidor = RealtimeConfig::de(apiBase);
    a.appKey = QString::fromLatin1(AppSettings::realtimeAppKey);
    return a;
}

namespace {
// The end of the connection's first attempt, resumed right where the connection reports it. A
// queued resumption would be dropped with the connection when it is deleted first (its dialog
// destroyed, the application quitting), and this coroutine and its callers would wait for ever.
// The connection always reports the end of that attempt, at the latest when it is destroyed.
struct FinDelPrimerIntento {
    explicit FinDelPrimerIntento(PusherConexion* c) : conexion(c) {}

    PusherConexion* conexion;
    QMetaObject::Connection terminado;

    bool await_ready() const noexcept { return !conexion->intentoEnCurso(); }
    void await_suspend(std::coroutine_handle<> esperando)
    {
        terminado = QObject::connect(conexion, &PusherConexion::intentoTerminado, [this, esperando] {
            QObject::disconnect(terminado);
            esperando.resume();
        });
    }
    void await_resume() const noexcept {}
};
} // namespace

bool esCodigoAceptable(const QString& codigo)
{
    if (codigo.isEmpty() || codigo.size() > ReverbClient::kLargoMaximoDeCodigo)
        return false;
    return std::none_of(codigo.cbegin(), codigo.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

ReverbClient::ReverbClient() : ReverbClient(ReverbAjustes::deApi(ApiClientSettings::defaults().baseUrl)) {}

ReverbClient::ReverbClient(ReverbAjustes ajustes, QObject* parent) : QObject(parent), _ajustes(std::move(ajustes)) {}

ReverbClient::~ReverbClient()
{
    disconnect(_eventos);
    disconnect(_conexiones);
    if (_cliente) {
        _cliente->desconectar();
        // It may be in the middle of handing us a code.
        _cliente.release()->deleteLater();
    }
}

void ReverbClient::_setCanalListo(bool listo)
{
    _canalListo = listo;
    emit estadoDelCanal(listo);
}

QCoro::Task<void> ReverbClient::conectarASesion(OnCodigo onCodigo, QString sesionId, QString token)
{
    // One session at a time: a second call replaces the first.
    if (_cliente) {
        auto previo = desconectar();
        co_await std::move(previo);
    }

    QUrl direccion;
    direccion.setScheme(_ajustes.servidor.scheme);
    direccion.setHost(_ajustes.servidor.host);
    direccion.setPort(_ajustes.servidor.port);
    direccion.setPath(QStringLiteral("/app/") + _ajustes.appKey);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("protocol"), QStringLiteral("7"));
    query.addQueryItem(QStringLiteral("client"), kNombreCliente);
    query.addQueryItem(QStringLiteral("version"), kVersionCliente);
    direccion.setQuery(query);

    QByteArray base = _ajustes.apiBase.toEncoded();
    while (base.endsWith('/'))
        base.chop(1);

    PusherConexion::Opciones opciones;
    opciones.direccion = direccion;
    opciones.autorizacion = QUrl::fromEncoded(base + "/broadcasting/auth");
    opciones.token = token;
    opciones.canal = QStringLiteral("private-sesion-pos.") + sesionId;
    opciones.reconexion = _ajustes.reconexion;
    opciones.esperaDelPong = _ajustes.esperaDelPong;
    opciones.actividadMaxima = _ajustes.actividadMaxima;
    _cliente = std::make_unique<PusherConexion>(std::move(opciones));
    PusherConexion* cliente = _cliente.get();

    connect(cliente, &PusherConexion::errorDeConexion, this, [this, cliente](const QString& error) {
        qDebug().noquote() << "ReverbClient: error de conexión: " + error;
        _setCanalListo(false);
        cliente->reconectar();
    });
    connect(cliente, &PusherConexion::suscripcion, this, &ReverbClient::_setCanalListo);

    const QString canal = QStringLiteral("private-sesion-pos.") + sesionId;
    _eventos = connect(cliente, &PusherConexion::evento, this,
                       [onCodigo, canal](const QString& nombre, const QString& deCanal, const QByteArray& data) {
                           if (nombre != kEvento || deCanal != canal)
                               return;
                           Json objeto;
                           try {
                               objeto = json::parse(data);
                           } catch (const FormatoError&) {
                           }
                           if (!objeto.is_object())
                               objeto = Json();
                           qDebug().noquote() << "ReverbClient: evento recibido: " + QString::fromUtf8(json::dump(objeto));
                           if (!objeto.is_object() || !objeto.contains("codigo") || !objeto["codigo"].is_string())
                               return;
                           const QString codigo = json::str(objeto["codigo"]);
                           // Nothing from the channel is trusted: absurd codes are dropped here.
                           if (esCodigoAceptable(codigo))
                               onCodigo(codigo);
                       });
    _conexiones = connect(cliente, &PusherConexion::establecida, this, [this, cliente, sesionId] {
        qDebug().noquote() << "ReverbClient: conexión establecida, suscribiendo al canal " + sesionId;
        cliente->suscribir();
        emit conexionEstablecida();
    });

    cliente->conectar();
    co_await FinDelPrimerIntento{cliente};
    // `this` may be gone by now: only the arguments are used.
    qDebug().noquote() << "ReverbClient: connect() completó para sesión " + sesionId;
}

QCoro::Task<void> ReverbClient::desconectar()
{
    disconnect(_eventos);
    _eventos = {};
    disconnect(_conexiones);
    _conexiones = {};
    if (auto* cliente = _cliente.release()) {
        cliente->desconectar();
        // It may be in the middle of handing us a code.
        cliente->deleteLater();
    }
    _canalListo = false;
    co_return;
}
