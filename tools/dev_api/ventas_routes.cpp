#include "ventas_routes.h"

#include <QHttpServer>
#include <QUrlQuery>

namespace {
using Method = QHttpServerRequest::Method;
} // namespace

void registerVentasRoutes(QHttpServer& server, Negocios& negocios)
{
    server.route("/api/ventas", Method::Get, negocios.conNegocio([](Negocio& n, const QHttpServerRequest& request) {
                     const QString estado = request.query().queryItemValue(QStringLiteral("estado"), QUrl::FullyDecoded);
                     Json ventas = Json::array();
                     for (auto it = n.ventas.crbegin(); it != n.ventas.crend(); ++it)
                         if (estado.isEmpty() || it->datos.value("estado", "") == estado.toStdString())
                             ventas.push_back(it->datos);
                     const auto total = ventas.size();
                     return http::json(Json{{"data", std::move(ventas)},
                                            {"current_page", 1},
                                            {"last_page", 1},
                                            {"per_page", 50},
                                            {"total", total}});
                 }));
    server.route("/api/ventas/<arg>", Method::Get,
                 negocios.conNegocioId([](Negocio& n, const QString& id, const QHttpServerRequest&) {
                     if (const Registro* venta = n.venta(id))
                         return http::json(venta->datos);
                     return http::notFound();
                 }));
}
