#include "arca_routes.h"

#include <QCommandLineParser>
#include <QHttpServer>

namespace {
const QString kOpcion = QStringLiteral("factura-electronica");

// What the demo shop registered at ARCA when invoicing is on.
const Json kFiscal{{"condicion_iva", "responsable_inscripto"},
                   {"razon_social", "Almacén La Esquina SRL"},
                   {"cuit", "30-71234567-9"},
                   {"domicilio", "Av. Corrientes 1234, CABA"},
                   {"ingresos_brutos", "901-123456-7"},
                   {"inicio_actividades", "2019-03-01"}};
} // namespace

QList<QCommandLineOption> ArcaRoutesConfig::options()
{
    return {QCommandLineOption(kOpcion, QStringLiteral("Los negocios facturan electrónicamente (homologación, responsable inscripto)."))};
}

ArcaRoutesConfig ArcaRoutesConfig::fromParser(const QCommandLineParser& parser)
{
    return {parser.isSet(kOpcion)};
}

void registerArcaRoutes(QHttpServer& server, Negocios& negocios, ArcaRoutesConfig config)
{
    using Method = QHttpServerRequest::Method;
    server.route("/api/arca/estado", Method::Get, negocios.conNegocio([config](Negocio&, const QHttpServerRequest&) {
        if (!config.activa)
            return http::json(Json{{"activo", false}});
        Json estado{{"activo", true}, {"ambiente", "homologacion"}};
        estado.update(kFiscal);
        return http::json(estado);
    }));
    server.route("/api/arca/configuracion", Method::Get, negocios.conNegocio([config](Negocio&, const QHttpServerRequest&) {
        // A shop that never set invoicing up has no configuration at all.
        if (!config.activa)
            return http::json(Json());
        Json c = kFiscal;
        c.update(Json{{"punto_venta", 3},
                      {"concepto", 1},
                      {"ambiente", "homologacion"},
                      {"activo", true},
                      {"tiene_clave", true},
                      {"tiene_certificado", true},
                      {"certificado_vence", "2027-03-01T00:00:00-03:00"}});
        return http::json(c);
    }));
}
