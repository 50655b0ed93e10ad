/*
 * Simulates the payment terminals of each business in memory, with no clock: a charge moves on
 * when the client asks about it. Starting a charge stores an Intento, which plays the terminal,
 * and a CobroRegistrado, which is the lasting record. A read of the intent advances it one step
 * and copies the outcome to the record; a cancellation ends it directly. The list of charges and
 * the two functions returned to the caller read those records and match them with the sales of the
 * business. All handlers share one Estado, which creates an account the first time a business
 * needs it.
 */
#include "mercadopago_routes.h"

#include "demo_shop.h"

#include <QCommandLineParser>
#include <QHttpServer>
#include <QUrlQuery>

#include <memory>

namespace {

using Method = QHttpServerRequest::Method;
using Config = MercadoPagoRoutesConfig;

// The names are shared by options(), which declares them, and fromParser(), which looks the values
// up by name, so the two cannot drift apart.
const QString kConectada = QStringLiteral("mp-conectada");
const QString kTerminales = QStringLiteral("mp-terminales");
const QString kCobro = QStringLiteral("mp-cobro");

// The accepted values of the option. The same table parses the value, fills the help text and
// lists the choices in the error, so a new form is added here and in the switch of Estado::de().
const QList<QPair<QString, Config::Terminales>> kFormasTerminales{{QStringLiteral("una"), Config::Terminales::una},
                                                                  {QStringLiteral("varias"), Config::Terminales::varias},
                                                                  {QStringLiteral("sin-integrar"), Config::Terminales::sinIntegrar},
                                                                  {QStringLiteral("ninguna"), Config::Terminales::ninguna}};
// In the order of the cents that pick them: ,01 rechazado ... ,04 sin-respuesta.
const QList<QPair<QString, Config::Cobro>> kFormasCobro{{QStringLiteral("aprobado"), Config::Cobro::aprobado},
                                                        {QStringLiteral("rechazado"), Config::Cobro::rechazado},
                                                        {QStringLiteral("cancelado"), Config::Cobro::cancelado},
                                                        {QStringLiteral("vencido"), Config::Cobro::vencido},
                                                        {QStringLiteral("sin-respuesta"), Config::Cobro::sinRespuesta}};

// Matches the whole name, case included, and gives none for an unknown one, which fromParser()
// turns into an error.
template <class E>
std::optional<E> elegir(const QList<QPair<QString, E>>& formas, const QString& valor)
{
    for (const auto& [nombre, forma] : formas)
        if (nombre == valor)
            return forma;
    return std::nullopt;
}

// Joins the names in table order, for example "una, varias, sin-integrar, ninguna".
template <class E>
QString nombres(const QList<QPair<QString, E>>& formas)
{
    QStringList n;
    for (const auto& f : formas)
        n << f.first;
    return n.join(QStringLiteral(", "));
}

// One charge as the terminal sees it. Its outcome is chosen when it is created and does not
// change; status is what the client is shown on the way there.
struct Intento {
    QString id;
    QString terminal;
    // In cents: the last two digits can pick the outcome when the charge is created.
    qint64 monto = 0;
    Config::Cobro cobro = Config::Cobro::aprobado;
    // Reads made while the charge was unfinished. avanzar() derives the status from this count, so
    // it is the only clock of the simulation.
    int consultas = 0;
    QString status = QStringLiteral("OPEN");

    // Lists the unfinished statuses, so any other text counts as final. A new intermediate status
    // has to be added here, or avanzar() would freeze the charge on it and the terminal would
    // count as free.
    bool terminado() const { return status != QLatin1String("OPEN") && status != QLatin1String("ON_TERMINAL") && status != QLatin1String("PROCESSING"); }
};

// The record of a charge that the list shows. One is created with each Intento, and its estado
// follows the status of that intent through registrarFin().
struct CobroRegistrado {
    QString id;
    qint64 monto = 0;
    QString estado; // esperando, aprobado, rechazado, cancelado
    QString terminal;
    QDateTime creado;
    QString usuario;
    // Id of the Intento it belongs to. A sale that carries the same id in mp_order_id is the sale
    // of this charge.
    QString intento;
    // Given once, when the charge is approved; until then the list shows it as null.
    std::optional<QString> pago;
};

// One shop's account: whether it is linked, its terminals and its charges.
struct Cuenta {
    bool conectada = false;
    bool autorizando = false; // the browser page was handed out: linked at the next status read
    // Terminals that accept charges. An id is in this list or in otras, not in both: the
    // modo-integrado route moves it from one to the other.
    QStringList integradas;
    QStringList otras;
    QList<Intento> intentos;
    QList<CobroRegistrado> cobros;
    // One counter for intents, records and payments, so numbers are unique within a business but
    // not consecutive by kind. The first charge of an account is pi-1 and cobro-2, and if it is
    // approved before another starts, its payment is 9100000003.
    int siguiente = 1;

    // Gives null for an unknown id. The pointer leads into the list, so it must not be used after
    // another intent is appended.
    Intento* intento(const QString& id)
    {
        for (Intento& i : intentos)
            if (i.id == id)
                return &i;
        return nullptr;
    }
    CobroRegistrado* cobroDe(const QString& intentoId)
    {
        for (CobroRegistrado& c : cobros)
            if (c.intento == intentoId)
                return &c;
        return nullptr;
    }
};

struct Estado {
    Config config;
    QHash<QString, Cuenta> cuentas; // by business id

    // Finds the account of a business or creates it from the command line settings, so even a
    // plain read leaves an account behind. The reference leads into the hash and must not be kept
    // across a call that may add another business.
    Cuenta& de(const QString& tenantId)
    {
        auto it = cuentas.find(tenantId);
        if (it == cuentas.end()) {
            Cuenta c;
            c.conectada = config.conectada;
            const QString caja1 = QStringLiteral("POINT_SMART__CAJA1"), caja2 = QStringLiteral("POINT_SMART__CAJA2");
            // sin-integrar puts both terminals in otras, so charges are refused until one is
            // switched to integrated mode. With ninguna both lists stay empty and there is nothing
            // to switch.
            switch (config.terminales) {
            case Config::Terminales::una:
                c.integradas = {caja1};
                break;
            case Config::Terminales::varias:
                c.integradas = {caja1, caja2};
                break;
            case Config::Terminales::sinIntegrar:
                c.otras = {caja1, caja2};
                break;
            case Config::Terminales::ninguna:
                break;
            }
            it = cuentas.insert(tenantId, c);
        }
        return *it;
    }
};

// How the terminal answers after `consultas` reads of the intent.
QString avanzar(Intento& i)
{
    // A finished charge keeps its status. The status is otherwise recomputed from the count, so
    // without this a charge cancelled by the client would come back to life at the next read.
    if (i.terminado())
        return i.status;
    ++i.consultas;
    switch (i.cobro) {
    case Config::Cobro::aprobado:
        // Reads 1 to 4 answer OPEN, ON_TERMINAL, PROCESSING and FINISHED, so the client passes
        // through each state once.
        i.status = i.consultas >= 4 ? QStringLiteral("FINISHED")
                   : i.consultas == 3 ? QStringLiteral("PROCESSING")
                   : i.consultas == 2 ? QStringLiteral("ON_TERMINAL")
                                      : QStringLiteral("OPEN");
        break;
    case Config::Cobro::rechazado:
        // Reads 1 to 3 answer OPEN, ON_TERMINAL and REJECTED.
        i.status = i.consultas >= 3 ? QStringLiteral("REJECTED") : i.consultas == 2 ? QStringLiteral("ON_TERMINAL") : QStringLiteral("OPEN");
        break;
    case Config::Cobro::cancelado:
        i.status = i.consultas >= 2 ? QStringLiteral("CANCELED") : QStringLiteral("OPEN");
        break;
    case Config::Cobro::vencido:
    case Config::Cobro::sinRespuesta:
        break; // nobody presents a card
    }
    return i.status;
}

// Turns the terminal's status into the state kept in the record. Whatever is not one of the three
// final statuses becomes esperando, so a new final status needs its own case here.
QString estadoDeCobro(const QString& status)
{
    if (status == QLatin1String("FINISHED"))
        return QStringLiteral("aprobado");
    if (status == QLatin1String("REJECTED"))
        return QStringLiteral("rechazado");
    if (status == QLatin1String("CANCELED"))
        return QStringLiteral("cancelado");
    return QStringLiteral("esperando");
}

// Brings the record up to date with the intent. It runs after each read, finished or not, so it
// has to be repeatable: an unfinished charge is just written as esperando again.
void registrarFin(Cuenta& cuenta, const Intento& i)
{
    if (CobroRegistrado* c = cuenta.cobroDe(i.id)) {
        c->estado = estadoDeCobro(i.status);
        // The check on pago keeps the payment number stable, since reading an approved charge
        // again comes through here too.
        if (c->estado == QLatin1String("aprobado") && !c->pago)
            c->pago = QStringLiteral("9%1").arg(100000000 + cuenta.siguiente++);
    }
}

// The sale that records the charge of this intent, if any.
const Registro* ventaDe(const Negocio& n, const QString& intento)
{
    const Registro* venta = nullptr;
    // A sale without mp_order_id yields a JSON null, which never equals the text of an id. If
    // several sales carry the same id, the last one in the list wins.
    for (const Registro& v : n.ventas)
        if (v.datos.value("mp_order_id", Json()) == Json(intento.toStdString()))
            venta = &v;
    return venta;
}

Json intentoJson(const Intento& i)
{
    return Json{{"id", i.id.toStdString()}, {"device_id", i.terminal.toStdString()}, {"monto", i.monto}, {"status", i.status.toStdString()}};
}

} // namespace

// The defaults una and aprobado must stay in the tables above, because fromParser() checks a
// default value just like a typed one.
QList<QCommandLineOption> MercadoPagoRoutesConfig::options()
{
    return {QCommandLineOption(kConectada, QStringLiteral("La cuenta de Mercado Pago de los negocios empieza conectada (si no, "
                                                          "\"Conectar\" da una dirección https que no se sirve y la cuenta "
                                                          "queda conectada en la siguiente consulta de estado).")),
            QCommandLineOption(kTerminales,
                               QStringLiteral("Terminales Point de la cuenta: %1 (por omisión: una, en modo integrado; "
                                              "sin-integrar: dos que hay que pasar a modo integrado).")
                                   .arg(nombres(kFormasTerminales)),
                               QStringLiteral("forma"), QStringLiteral("una")),
            QCommandLineOption(kCobro,
                               QStringLiteral("Qué hace la terminal con cada cobro: %1. Por omisión aprobado: abierto, en la "
                                              "terminal, procesando y aprobado en la cuarta consulta. vencido: nadie pasa la "
                                              "tarjeta (la app lo cancela a los 90 s); sin-respuesta: la terminal no contesta "
                                              "ni a la cancelación. Los centavos del monto mandan sobre esta opción: ,01 "
                                              "rechazado, ,02 cancelado en el Point, ,03 vencido, ,04 sin-respuesta.")
                                   .arg(nombres(kFormasCobro)),
                               QStringLiteral("resultado"), QStringLiteral("aprobado"))};
}

// Writes error only when it returns none. If both values are wrong, only the terminals are
// reported: --mp-terminales=dos gives "--mp-terminales admite: una, varias, sin-integrar,
// ninguna."
std::optional<MercadoPagoRoutesConfig> MercadoPagoRoutesConfig::fromParser(const QCommandLineParser& parser, QString& error)
{
    MercadoPagoRoutesConfig c;
    c.conectada = parser.isSet(kConectada);
    const auto terminales = elegir(kFormasTerminales, parser.value(kTerminales));
    const auto cobro = elegir(kFormasCobro, parser.value(kCobro));
    if (!terminales) {
        error = QStringLiteral("--%1 admite: %2.").arg(kTerminales, nombres(kFormasTerminales));
        return std::nullopt;
    }
    if (!cobro) {
        error = QStringLiteral("--%1 admite: %2.").arg(kCobro, nombres(kFormasCobro));
        return std::nullopt;
    }
    c.terminales = *terminales;
    c.cobro = *cobro;
    return c;
}

// The handlers keep references to shop and negocios, so both must outlive the server.
CobrosPoint registerMercadoPagoRoutes(QHttpServer& server, DemoShop& shop, Negocios& negocios, MercadoPagoRoutesConfig config)
{
    // Shared ownership keeps the state alive after this function returns, since the handlers and
    // the two returned functions each hold a copy of the pointer.
    auto estado = std::make_shared<Estado>();
    estado->config = config;
    // Handlers that need the account of the request's business: 401 without a session.
    const auto conCuenta = [&shop, estado](auto handler) {
        return [&shop, estado, handler](const QHttpServerRequest& request) -> QHttpServerResponse {
            const auto sesion = shop.session(request);
            // The session is checked first, so a request without one does not create an account.
            return sesion ? handler(estado->de(sesion->tenantId), *sesion, request) : http::unauthenticated();
        };
    };
    // The same for routes with an id in the path; the handler gets that id in place of the
    // session.
    const auto conCuentaId = [&shop, estado](auto handler) {
        return [&shop, estado, handler](const QString& id, const QHttpServerRequest& request) -> QHttpServerResponse {
            const auto sesion = shop.session(request);
            return sesion ? handler(estado->de(sesion->tenantId), id, request) : http::unauthenticated();
        };
    };

    server.route("/api/tenant/mercadopago/status", Method::Get,
                 conCuenta([](Cuenta& c, const DemoSession&, const QHttpServerRequest&) {
                     // The shop came back from the browser page: the link is done.
                     if (c.autorizando)
                         c.conectada = true;
                     c.autorizando = false;
                     return http::json(Json{{"connected", c.conectada}});
                 }));
    server.route("/api/tenant/mercadopago/connect", Method::Post,
                 conCuenta([](Cuenta& c, const DemoSession& sesion, const QHttpServerRequest& request) {
                     c.autorizando = true;
                     // An https page, as the real one; this stand-in has no TLS, so it is not served.
                     QUrl pagina;
                     pagina.setScheme(QStringLiteral("https"));
                     pagina.setHost(QStringLiteral("127.0.0.1"));
                     // The port comes from the request because this function does not know which
                     // one the server is bound to. port() gives -1 when the URL names none, and
                     // setPort(-1) leaves it out.
                     pagina.setPort(request.url().port());
                     pagina.setPath(QStringLiteral("/mercadopago/autorizar"));
                     pagina.setQuery(QStringLiteral("negocio=") + sesion.tenantId);
                     return http::json(Json{{"authorization_url", pagina.toString().toStdString()}});
                 }));
    server.route("/api/tenant/mercadopago/disconnect", Method::Post,
                 conCuenta([](Cuenta& c, const DemoSession&, const QHttpServerRequest&) {
                     c.conectada = false;
                     // Drops a pending authorization as well; otherwise connecting and
                     // disconnecting before the next status read would still end up linked.
                     c.autorizando = false;
                     return http::json(Json{{"ok", true}});
                 }));
    server.route("/api/tenant/mercadopago/devices", Method::Get,
                 conCuenta([](Cuenta& c, const DemoSession&, const QHttpServerRequest&) {
                     if (!c.conectada)
                         return http::json(Json{{"message", "La cuenta de Mercado Pago no está conectada."}}, 422);
                     // Created as arrays so that an account without terminals answers [] and not
                     // null.
                     Json integradas = Json::array(), otras = Json::array();
                     for (const QString& t : std::as_const(c.integradas))
                         integradas.push_back(Json{{"id", t.toStdString()}, {"operating_mode", "PDV"}});
                     for (const QString& t : std::as_const(c.otras))
                         otras.push_back(Json{{"id", t.toStdString()}, {"operating_mode", "STANDALONE"}});
                     return http::json(Json{{"devices", integradas}, {"otros_dispositivos", otras}});
                 }));
    server.route("/api/tenant/mercadopago/devices/<arg>/modo-integrado", Method::Post,
                 conCuentaId([](Cuenta& c, const QString& terminal, const QHttpServerRequest&) {
                     // Repeating the switch is harmless: a terminal that is already integrated
                     // gets the same answer and is not added twice.
                     if (c.integradas.contains(terminal))
                         return http::json(Json{{"ok", true}});
                     // removeOne() both tests and removes: false means the id is in neither list.
                     if (!c.otras.removeOne(terminal))
                         return http::notFound("No existe esa terminal.");
                     c.integradas.append(terminal);
                     return http::json(Json{{"ok", true}});
                 }));
    // Checks run from the general to the particular: session (401), JSON body (400), terminal and
    // amount (422), busy terminal (409). Nothing is stored until all have passed.
    server.route("/api/tenant/mercadopago/payment-intent", Method::Post,
                 [&shop, estado, &negocios](const QHttpServerRequest& request) -> QHttpServerResponse {
                     const auto sesion = shop.session(request);
                     if (!sesion)
                         return http::unauthenticated();
                     const auto body = http::body(request);
                     if (!body)
                         return http::noJson();
                     Cuenta& c = estado->de(sesion->tenantId);
                     const auto terminal = http::text(*body, "device_id");
                     const auto monto = http::integer(*body, "monto");
                     if (!terminal || !c.integradas.contains(*terminal))
                         return http::invalid({{"device_id", QStringLiteral("La terminal no está en modo integrado.")}});
                     if (!monto || *monto <= 0)
                         return http::invalid({{"monto", QStringLiteral("El monto no es válido.")}});
                     // A terminal takes one charge at a time, while another terminal of the same
                     // business can work in parallel. One that never answers stays busy, since
                     // neither reads nor a cancellation finish its charge.
                     for (const Intento& i : std::as_const(c.intentos))
                         if (i.terminal == *terminal && !i.terminado())
                             return http::json(Json{{"message", "La terminal ya tiene un cobro en curso."}}, 409);
                     Intento i;
                     i.id = QStringLiteral("pi-%1").arg(c.siguiente++);
                     i.terminal = *terminal;
                     i.monto = *monto;
                     // The cents index kFormasCobro, so its order matters: 150001 gives 1,
                     // rechazado, and 150004 gives 4, sin-respuesta. With 150000 or 150050 the
                     // cents are 0 or 50, outside 1 to 4, and the command line setting applies.
                     const qint64 centavos = *monto % 100;
                     i.cobro = centavos >= 1 && centavos < kFormasCobro.size() ? kFormasCobro.at(centavos).second
                                                                               : estado->config.cobro;
                     c.intentos.append(i);
                     const DemoUser* usuario = shop.user(sesion->userId);
                     // Filled by position, so the values must follow the field order of
                     // CobroRegistrado. The user's name is copied now and is left empty if the
                     // user is not found.
                     c.cobros.append({QStringLiteral("cobro-%1").arg(c.siguiente++), *monto, QStringLiteral("esperando"),
                                      *terminal, QDateTime::currentDateTimeUtc(), usuario ? usuario->name : QString(), i.id,
                                      std::nullopt});
                     negocios.de(request); // the business's data exists from the first charge on
                     return http::json(Json{{"payment_intent_id", i.id.toStdString()}}, 201);
                 });
    server.route("/api/tenant/mercadopago/payment-intent/<arg>", Method::Get,
                 conCuentaId([](Cuenta& c, const QString& id, const QHttpServerRequest&) {
                     Intento* i = c.intento(id);
                     if (!i)
                         return http::notFound("No existe ese cobro.");
                     // Advance first, then record: the other way round the record would lag one
                     // read behind the answer. Since each read is a step, two clients polling the
                     // same charge make it finish in half the reads each.
                     avanzar(*i);
                     registrarFin(c, *i);
                     return http::json(intentoJson(*i));
                 }));
    server.route("/api/tenant/mercadopago/payment-intent/<arg>", Method::Delete,
                 conCuentaId([](Cuenta& c, const QString& id, const QHttpServerRequest& request) {
                     Intento* i = c.intento(id);
                     if (!i)
                         return http::notFound("No existe ese cobro.");
                     const auto body = http::body(request);
                     // A missing device_id is an empty optional, which differs from any terminal,
                     // so it is refused like a wrong one.
                     if (!body || http::text(*body, "device_id") != i->terminal)
                         return http::invalid({{"device_id", QStringLiteral("El cobro es de otra terminal.")}});
                     if (i->terminado())
                         return http::json(Json{{"message", "El cobro ya terminó en la terminal."}}, 409);
                     // Answers as a terminal that does not react: the charge is left as it was,
                     // still open.
                     if (i->cobro == Config::Cobro::sinRespuesta)
                         return http::json(Json{{"message", "La terminal no respondió."}}, 504);
                     // Takes effect at once, without waiting for a read. CANCELED is a final
                     // status, so the terminal is free for the next charge.
                     i->status = QStringLiteral("CANCELED");
                     registrarFin(c, *i);
                     return http::json(intentoJson(*i));
                 }));
    server.route("/api/tenant/mercadopago/cobros", Method::Get,
                 [&shop, estado, &negocios](const QHttpServerRequest& request) -> QHttpServerResponse {
                     const auto sesion = shop.session(request);
                     Negocio* n = negocios.de(request);
                     if (!sesion || !n)
                         return http::unauthenticated();
                     Cuenta& c = estado->de(sesion->tenantId);
                     const QUrlQuery q = request.query();
                     const QString filtro = q.queryItemValue(QStringLiteral("estado"), QUrl::FullyDecoded);
                     // Only the exact value 1 turns the filter on; an absent parameter reads as
                     // empty text and leaves it off.
                     const bool sinVenta = q.queryItemValue(QStringLiteral("sin_venta")) == QLatin1String("1");
                     constexpr int kPorPagina = 20;
                     Json todos = Json::array();
                     // Newest first.
                     for (auto it = c.cobros.crbegin(); it != c.cobros.crend(); ++it) {
                         const Registro* venta = ventaDe(*n, it->intento);
                         // The two filters add up, and sin_venta keeps approved charges only, so
                         // estado=rechazado with sin_venta=1 gives an empty list.
                         if ((!filtro.isEmpty() && it->estado != filtro) ||
                             (sinVenta && (venta || it->estado != QLatin1String("aprobado"))))
                             continue;
                         // A charge without a sale carries venta as null. With one, the sale must
                         // hold id, numero and estado, because reading through a const object does
                         // not create missing keys.
                         todos.push_back(Json{{"id", it->id.toStdString()},
                                              {"monto", it->monto},
                                              {"estado", it->estado.toStdString()},
                                              {"terminal_id", it->terminal.toStdString()},
                                              {"created_at", iso(it->creado).toStdString()},
                                              {"venta", venta ? Json{{"id", venta->datos["id"]},
                                                                     {"numero", venta->datos["numero"]},
                                                                     {"estado", venta->datos["estado"]}}
                                                              : Json()},
                                              {"usuario", Json{{"name", it->usuario.toStdString()}}},
                                              {"mp_order_id", it->intento.toStdString()},
                                              {"mp_payment_id", http::of(it->pago)}});
                     }
                     // Paging comes after filtering, so the total counts the charges that match
                     // and not all of them.
                     return http::json(http::pagina(request, todos, kPorPagina));
                 });
    // Counts the charges of a business still waiting. A charge nobody reads again stays counted,
    // since only a read or a cancellation changes its state.
    const auto esperando = [estado](const QString& tenantId) {
        const Cuenta& c = estado->de(tenantId);
        return qint64(std::count_if(c.cobros.begin(), c.cobros.end(),
                                    [](const CobroRegistrado& r) { return r.estado == QLatin1String("esperando"); }));
    };
    // Uses the same condition as sin_venta=1 in the list above, but gives the charges oldest first
    // and without pages. Without a session or a business the answer is an empty list, not an
    // error.
    const auto sinVenta = [&shop, estado, &negocios](const QHttpServerRequest& request) {
        QList<CobroPointSinVenta> r;
        const auto sesion = shop.session(request);
        const Negocio* n = negocios.de(request);
        if (!sesion || !n)
            return r;
        for (const CobroRegistrado& cobro : std::as_const(estado->de(sesion->tenantId).cobros))
            if (cobro.estado == QLatin1String("aprobado") && !ventaDe(*n, cobro.intento))
                r.append({cobro.monto, cobro.creado});
        return r;
    };
    // Both functions look at the live state on each call, so they see charges made after
    // registration.
    return {esperando, sinVenta};
}
