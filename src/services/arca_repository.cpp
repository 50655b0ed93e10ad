/*
 * Sends the electronic-invoicing requests through the shared client and turns each answer into its
 * model or struct. Every method follows the same path: start the request, await it, convert the
 * JSON, and let exceptions go up to the caller. The connection test is the exception, since a
 * refusal that carries a message becomes a normal result with ok false. Nothing is cached, so each
 * call goes to the server.
 */
#include "services/arca_repository.h"

#include "core/network/api_endpoints.h"

namespace {
// "/ventas/<id>/<accion>"; the id goes in as one encoded segment like every other id.
QString rutaDeVenta(const QString& ventaId, const QString& accion)
{
    return ApiEndpoints::venta(ventaId) + accion;
}

PruebaArca pruebaDeJson(const Json& body)
{
    PruebaArca prueba;
    prueba.mensaje = json::requireString(body, "message");
    const Json* ultimos = json::member(body, "ultimos");
    // The loop below dereferences ultimos, so it relies on json::fail not returning. An empty
    // object passes and gives an empty list.
    if (!ultimos || !ultimos->is_object())
        json::fail("ultimos", "un objeto");
    for (auto it = ultimos->begin(); it != ultimos->end(); ++it) {
        if (!json::isInteger(it.value()))
            json::fail("ultimos", "un objeto de números enteros");
        // Each member becomes one pair in iteration order: {"A": 120, "B": 45} gives (A, 120) and
        // (B, 45).
        prueba.ultimos.append({QString::fromStdString(it.key()), it.value().get<qint64>()});
    }
    // Set last, once every number has been checked, so ok is true only together with a complete
    // list.
    prueba.ok = true;
    return prueba;
}

// The text "message" of an error answer's object, if it has one.
std::optional<QString> mensajeDeRechazo(const RequestError& e)
{
    const Json& body = e.body();
    // An error without a response, such as a lost connection, never counts as a refusal, and
    // neither does a body that is not an object.
    if (!e.hasResponse() || !body.is_object())
        return std::nullopt;
    const auto it = body.find("message");
    if (it == body.end() || !it->is_string())
        return std::nullopt;
    return json::str(*it);
}
} // namespace

QCoro::Task<ArcaEstado> ArcaRepository::estado()
{
    auto pedido = _client->get(QStringLiteral("/arca/estado"));
    const ApiResponse r = co_await std::move(pedido);
    co_return ArcaEstado::fromJson(r.data);
}

QCoro::Task<std::optional<ArcaConfiguracionModel>> ArcaRepository::configuracion()
{
    auto pedido = _client->get(QStringLiteral("/arca/configuracion"));
    const ApiResponse r = co_await std::move(pedido);
    if (!r.data.is_object())
        co_return std::nullopt;
    co_return ArcaConfiguracionModel::fromJson(r.data);
}

QCoro::Task<ArcaConfiguracionModel> ArcaRepository::guardar(Json datos)
{
    auto pedido = _client->put(QStringLiteral("/arca/configuracion"), datos);
    const ApiResponse r = co_await std::move(pedido);
    co_return ArcaConfiguracionModel::fromJson(r.data);
}

QCoro::Task<PruebaArca> ArcaRepository::probar()
{
    // Both outcomes are carried out of the try block. The conversion then runs outside it, so an
    // answer of the wrong shape cannot be mistaken for a refusal by the catch below.
    std::optional<ApiResponse> respuesta;
    std::optional<QString> rechazo;
    try {
        auto pedido = _client->post(QStringLiteral("/arca/probar"));
        respuesta = co_await std::move(pedido);
    } catch (const RequestError& e) {
        // A refusal that explains itself is a result; anything else is a failure.
        rechazo = mensajeDeRechazo(e);
        if (!rechazo)
            throw;
    }
    // The refusal's text takes the place of the server's success message; ok stays false and the
    // list of numbers is empty.
    if (rechazo)
        co_return PruebaArca{*rechazo, false, {}};
    co_return pruebaDeJson(respuesta->data);
}

QCoro::Task<ArcaConfiguracionModel> ArcaRepository::subirCertificado(QString certificado)
{
    Json body = Json::object();
    body["certificado"] = json::of(certificado);
    auto pedido = _client->post(QStringLiteral("/arca/certificado"), std::move(body));
    const ApiResponse r = co_await std::move(pedido);
    co_return ArcaConfiguracionModel::fromJson(r.data);
}

QCoro::Task<PedidoCertificadoArca> ArcaRepository::pedidoCertificado()
{
    auto pedido = _client->post(QStringLiteral("/arca/pedido-certificado"));
    const ApiResponse r = co_await std::move(pedido);
    // Both texts are required: an answer lacking either one fails here instead of giving a
    // half-filled request.
    co_return PedidoCertificadoArca{json::requireString(r.data, "archivo"), json::requireString(r.data, "csr")};
}

QCoro::Task<ComprobanteArcaModel> ArcaRepository::facturar(QString ventaId)
{
    auto pedido = _client->post(rutaDeVenta(ventaId, QStringLiteral("/facturar")));
    const ApiResponse r = co_await std::move(pedido);
    co_return ComprobanteArcaModel::fromJson(r.data);
}

QCoro::Task<EnlaceFacturaArca> ArcaRepository::enlaceFactura(QString ventaId)
{
    auto pedido = _client->post(rutaDeVenta(ventaId, QStringLiteral("/factura/enlace")));
    const ApiResponse r = co_await std::move(pedido);
    co_return EnlaceFacturaArca{json::requireString(r.data, "enlace"), json::requireString(r.data, "whatsapp")};
}
