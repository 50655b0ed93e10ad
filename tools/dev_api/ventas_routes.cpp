/*
 * Answers reads of the sales held in a Negocio, as a page of the list or as one record by id. Both
 * handlers only read, and send each sale's `datos` as it is stored.
 */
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
                     QList<const Registro*> ventas;
                     // Walks backwards so that the last sale appended comes first. Filtering
                     // happens before paging, so the count and indexes given to http::pagina are
                     // those of the matching sales only.
                     for (auto it = n.ventas.crbegin(); it != n.ventas.crend(); ++it)
                         if (estado.isEmpty() || it->datos.value("estado", "") == estado.toStdString())
                             ventas.append(&*it);
                     return http::json(http::pagina(request, ventas.size(), [&](qsizetype i) { return ventas[i]->datos; }));
                 }));
    server.route("/api/ventas/<arg>", Method::Get,
                 negocios.conNegocioId([](Negocio& n, const QString& id, const QHttpServerRequest&) {
                     if (const Registro* venta = n.venta(id))
                         return http::json(venta->datos);
                     return http::notFound();
                 }));
}
