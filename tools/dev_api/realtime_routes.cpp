/*
 * Lets a till and a phone share a real-time channel, and stands in for the phone with a small web
 * page. A logged-in user creates a pairing session, a second login of the same business finds it
 * by its token, and the authorisation route signs the session's private channel for either of
 * them. A scan sent from the page is then emitted on that channel. The handlers share one session
 * list and one ServidorRealtime, which registerRealtimeRoutes creates and hands to its caller.
 */
#include "realtime_routes.h"

#include "core/app_settings.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QHttpServer>
#include <QRandomGenerator>
#include <QTextStream>
#include <QUrlQuery>

namespace {
using Method = QHttpServerRequest::Method;

// Option names, shared by options() and fromParser so that what is declared and what is read can't
// drift apart.
const QString kPuerto = QStringLiteral("realtime-port");
const QString kClave = QStringLiteral("realtime-key");
const QString kSecreto = QStringLiteral("realtime-secret");
// A session's channel is this prefix followed by its id. The authorisation route takes the prefix
// off and the scan route puts it on, so both must use the same one.
const QString kPrefijoCanal = QStringLiteral("private-sesion-pos.");

// The id is the public part, used in the channel name; the token is what the phone presents to
// find that id. The tenant limits both pairing and channel access to the business that created the
// session.
struct SesionPos {
    QString id;
    QString pairingToken;
    QString tenantId;
    QDateTime creada;
};

// Gives two hex digits per byte, so 8 bytes become 16 characters. `bytes` must be a multiple of 4:
// the buffer starts uninitialised and is filled in 32-bit words, so any remainder would keep
// whatever was in memory.
QString aleatorio(int bytes)
{
    QByteArray b(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(b.data()), bytes / 4);
    return QString::fromLatin1(b.toHex());
}

// The same 403 answers a malformed socket id, a foreign channel and an unknown session, without
// saying which it was.
QHttpServerResponse sinPermiso()
{
    return http::json(Json{{"message", "No tenés acceso a este canal."}}, 403);
}

// The page that plays the phone: one row per pairing session, newest first.
const char* kPagina = R"HTML(<!doctype html>
<html lang="es"><head><meta charset="utf-8"><title>Celular de prueba</title>
<style>body{font-family:sans-serif;max-width:640px;margin:2em auto;color:#232C63}
li{margin:.6em 0}input{padding:.3em;width:14em}small{color:#5B6386}</style></head>
<body><h1>Celular de prueba</h1>
<p>Elegí la sesión de emparejamiento y escribí un código de barras: llega como si lo escaneara el celular.</p>
<ul id="sesiones"><li><small>Cargando…</small></li></ul>
<p><button onclick="cortar()">Cortar las conexiones en tiempo real</button> <small id="estado"></small></p>
<script>
async function cargar(){
  const r=await fetch('/api/celular/sesiones');const s=await r.json();const ul=document.getElementById('sesiones');
  ul.innerHTML='';
  if(!s.length){ul.innerHTML='<li><small>Todavía no hay sesiones: abrí «Emparejar celular» o «Escanear con el celular» en la aplicación.</small></li>';return;}
  for(const x of s){const li=document.createElement('li');
    li.innerHTML='<b></b> <small></small><br><input placeholder="Código de barras"> <button>Enviar</button>';
    li.querySelector('b').textContent='Sesión '+x.id;li.querySelector('small').textContent=x.creada;
    const i=li.querySelector('input');const enviar=()=>escanear(x.id,i);
    li.querySelector('button').onclick=enviar;i.onkeydown=e=>{if(e.key==='Enter')enviar();};ul.appendChild(li);}
}
async function escanear(id,input){
  const r=await fetch('/api/celular/escanear',{method:'POST',headers:{'Content-Type':'application/json'},
    body:JSON.stringify({sesion_id:id,codigo:input.value})});
  const j=await r.json();document.getElementById('estado').textContent=j.message;input.value='';input.focus();
}
async function cortar(){
  const r=await fetch('/api/celular/desconectar',{method:'POST'});
  document.getElementById('estado').textContent=(await r.json()).message;
}
cargar();
</script></body></html>
)HTML";
} // namespace

// The key defaults to the application's own, so the two match without any option. The secret has
// no default value here because fromParser makes one up when the option is absent.
QList<QCommandLineOption> RealtimeRoutesConfig::options()
{
    return {QCommandLineOption(kPuerto, QStringLiteral("Puerto del servidor en tiempo real (0: uno libre)."), QStringLiteral("puerto"),
                               QStringLiteral("8080")),
            QCommandLineOption(kClave, QStringLiteral("Clave de la aplicación en tiempo real."), QStringLiteral("clave"),
                               QString::fromLatin1(AppSettings::realtimeAppKey)),
            QCommandLineOption(kSecreto, QStringLiteral("Secreto que firma los canales privados (por defecto, uno al azar)."),
                               QStringLiteral("secreto"))};
}

// On failure it fills `error` and returns nothing; on success `error` is left untouched.
std::optional<RealtimeRoutesConfig> RealtimeRoutesConfig::fromParser(const QCommandLineParser& parser, QString& error)
{
    bool ok = false;
    const uint puerto = parser.value(kPuerto).toUInt(&ok);
    // The range is checked before the narrowing below, where 65536 would otherwise turn into 0 and
    // mean any free port. Text and negative numbers already fail in toUInt.
    if (!ok || puerto > 65535) {
        error = QStringLiteral("Puerto de tiempo real inválido.");
        return std::nullopt;
    }
    RealtimeRoutesConfig c;
    c.puerto = quint16(puerto);
    c.appKey = parser.value(kClave);
    // Asks whether the option was given, not whether it has a value, so an explicitly empty secret
    // reaches the check below instead of being replaced. The random one has 64 characters and
    // changes on each start.
    c.secreto = parser.isSet(kSecreto) ? parser.value(kSecreto).toUtf8() : aleatorio(32).toLatin1();
    if (c.secreto.isEmpty()) {
        error = QStringLiteral("El secreto de tiempo real no puede estar vacío.");
        return std::nullopt;
    }
    return c;
}

// The handlers keep a plain pointer to the returned object and a reference to `shop`, so the
// caller must keep both alive for as long as `server` can call these routes.
std::unique_ptr<ServidorRealtime> registerRealtimeRoutes(QHttpServer& server, DemoShop& shop, const RealtimeRoutesConfig& config)
{
    auto realtime = std::make_unique<ServidorRealtime>(config.appKey, config.secreto);
    // The object doesn't move when the unique_ptr is returned, so this pointer stays good in the
    // handlers.
    ServidorRealtime* rt = realtime.get();
    // Shared ownership, because the handlers outlive this function. The list is kept in memory,
    // and sessions stay in it until the server ends.
    auto sesiones = std::make_shared<QList<SesionPos>>();

    QTextStream out(stdout);
    // Prints the port actually obtained, since the requested one may be 0. A failure is only
    // reported: the HTTP routes are registered all the same.
    if (const quint16 puerto = rt->escuchar(config.puerto))
        out << "tiempo real en ws://127.0.0.1:" << puerto << "/app/" << config.appKey << "\n";
    else
        QTextStream(stderr) << "No se pudo escuchar el tiempo real en 127.0.0.1:" << config.puerto << "\n";
    // Pushes the address out now, so a script waiting for it on standard output doesn't depend on
    // buffering.
    out.flush();

    server.route("/api/sesiones-pos", Method::Post, [&shop, sesiones](const QHttpServerRequest& request) {
        const auto sesion = shop.session(request);
        if (!sesion)
            return http::unauthenticated();
        // The token is returned only in this answer; the session list for the test page leaves it
        // out.
        SesionPos s{QStringLiteral("sp-") + aleatorio(8), aleatorio(16), sesion->tenantId, QDateTime::currentDateTime()};
        sesiones->append(s);
        return http::json(Json{{"id", s.id.toStdString()}, {"pairing_token", s.pairingToken.toStdString()}}, 201);
    });
    server.route("/api/sesiones-pos/parear", Method::Post, [&shop, sesiones](const QHttpServerRequest& request) {
        const auto sesion = shop.session(request);
        if (!sesion)
            return http::unauthenticated();
        const auto body = http::body(request);
        if (!body)
            return http::noJson();
        const auto token = http::raw(*body, "pairing_token");
        if (!token)
            return http::invalid({{"pairing_token", QStringLiteral("Falta el código de emparejamiento.")}});
        // The token alone isn't enough: the user must also belong to the business that made the
        // session. A match doesn't use the token up, so pairing again returns the same id.
        for (const SesionPos& s : *sesiones)
            if (s.pairingToken == *token && s.tenantId == sesion->tenantId)
                return http::json(Json{{"id", s.id.toStdString()}});
        return http::json(Json{{"message", "La sesión de emparejamiento no existe o venció."}}, 404);
    });
    server.route("/api/broadcasting/auth", Method::Post, [&shop, sesiones, rt](const QHttpServerRequest& request) {
        const auto sesion = shop.session(request);
        if (!sesion)
            return http::unauthenticated();
        // This request is form-encoded rather than JSON, so the body is parsed as a query string.
        const QUrlQuery form(QString::fromUtf8(request.body()));
        const QString socketId = form.queryItemValue(QStringLiteral("socket_id"), QUrl::FullyDecoded);
        const QString canal = form.queryItemValue(QStringLiteral("channel_name"), QUrl::FullyDecoded);
        // Accepts two groups of digits joined by a dot, such as "123.456". Being static, the
        // expression is built once, not on each request.
        static const QRegularExpression formato(QStringLiteral("^\\d+\\.\\d+$"));
        if (!formato.match(socketId).hasMatch() || !canal.startsWith(kPrefijoCanal))
            return sinPermiso();
        // Only the pairing sessions of the user's own business.
        const QString id = canal.mid(kPrefijoCanal.size());
        // For "private-sesion-pos.sp-12ab" the id is "sp-12ab". The signature covers the socket id
        // and the channel together, and is given only if the session exists in the user's
        // business.
        for (const SesionPos& s : *sesiones)
            if (s.id == id && s.tenantId == sesion->tenantId)
                return http::json(Json{{"auth", rt->firmar(socketId, canal).toStdString()}});
        return sinPermiso();
    });

    // The phone played by a person or a script (loopback only, no account needed).
    server.route("/celular", Method::Get, [] { return http::html(QString::fromUtf8(kPagina)); });
    server.route("/api/celular/sesiones", Method::Get, [sesiones] {
        Json lista = Json::array();
        // Backwards, so the session just opened in the application comes first.
        for (auto it = sesiones->crbegin(); it != sesiones->crend(); ++it)
            lista.push_back(Json{{"id", it->id.toStdString()}, {"creada", it->creada.toString(QStringLiteral("dd/MM HH:mm:ss")).toStdString()}});
        return http::json(lista);
    });
    server.route("/api/celular/escanear", Method::Post, http::withBody([rt](const QHttpServerRequest&, const Json& body) {
        const auto id = http::text(body, "sesion_id");
        const auto codigo = http::raw(body, "codigo");
        if (!id || !codigo)
            return http::invalid({{"codigo", QStringLiteral("Faltan la sesión o el código.")}});
        // Another event name only to try what the application ignores.
        const QString evento = http::text(body, "evento").value_or(QStringLiteral("codigo.escaneado"));
        // Returns how many connections got the event. Zero is a normal answer, not an error: it
        // means nobody was listening on that channel.
        const int recibieron = rt->emitir(kPrefijoCanal + *id, evento, Json{{"codigo", codigo->toStdString()}});
        return http::json(Json{{"message", QStringLiteral("Enviado a %1 conexión(es).").arg(recibieron).toStdString()},
                               {"recibieron", recibieron}});
    }));
    server.route("/api/celular/desconectar", Method::Post, [rt] {
        // Only the connections are dropped. The pairing sessions remain, so a client that
        // reconnects can be authorised again for the same channel.
        const int cortadas = rt->cortarConexiones();
        return http::json(Json{{"message", QStringLiteral("%1 conexión(es) cortada(s).").arg(cortadas).toStdString()},
                               {"cortadas", cortadas}});
    });
    return realtime;
}
