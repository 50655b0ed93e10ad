/*
 * Answers the app's version query from two optional command-line build numbers. The options are
 * declared, parsed into a config and then copied into the route, so the announced build stays
 * fixed while the server runs.
 */
#include "gates_routes.h"

#include "http.h"

#include <QCommandLineParser>
#include <QHttpServer>
#include <QUrlQuery>
#include <algorithm>

namespace {
const QString kOpcional = QStringLiteral("version-opcional");
const QString kForzada = QStringLiteral("version-forzada");
constexpr int kBuildActual = 3;

// None means either that the option was not given or that its value is bad; only the error text
// tells them apart. Zero, negative numbers and non-numbers are refused.
std::optional<int> build(const QCommandLineParser& parser, const QString& name, QString& error)
{
    if (!parser.isSet(name))
        return std::nullopt;
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < 1) {
        error = QStringLiteral("--%1 espera un número de build positivo.").arg(name);
        return std::nullopt;
    }
    return value;
}
} // namespace

QList<QCommandLineOption> GatesRoutesConfig::options()
{
    return {QCommandLineOption(kOpcional, QStringLiteral("Anuncia una build nueva que se puede postergar."), QStringLiteral("build")),
            QCommandLineOption(kForzada, QStringLiteral("Anuncia una build nueva y exige instalarla (mínima permitida)."),
                               QStringLiteral("build"))};
}

std::optional<GatesRoutesConfig> GatesRoutesConfig::fromParser(const QCommandLineParser& parser, QString& error)
{
    GatesRoutesConfig config;
    config.versionOpcional = build(parser, kOpcional, error);
    config.versionForzada = build(parser, kForzada, error);
    // The caller must pass an empty error, since text left from before would make valid options
    // fail. If both values are bad, the message for versionForzada remains.
    if (!error.isEmpty())
        return std::nullopt;
    return config;
}

void registerGatesRoutes(QHttpServer& server, GatesRoutesConfig config)
{
    server.route("/api/app-version", QHttpServerRequest::Method::Get, [config](const QHttpServerRequest& request) {
        const QUrlQuery query(request.url());
        if (query.queryItemValue(QStringLiteral("producto")) != QStringLiteral("ordavio") || query.queryItemValue(QStringLiteral("plataforma")).isEmpty())
            return http::json(Json{{"message", "Producto o plataforma desconocidos."}}, 404);
        // The highest of the three wins, so the announced build never falls below the current one.
        // With an optional build 5 and a forced 4, the answer is version 1.0.5, ultima_build 5 and
        // minima_build 4. With neither, it is 3 with a null minimum and no notes.
        const int ultima = std::max({kBuildActual, config.versionOpcional.value_or(0), config.versionForzada.value_or(0)});
        Json body{{"version", QStringLiteral("1.0.%1").arg(ultima).toStdString()},
                  {"ultima_build", ultima},
                  {"minima_build", config.versionForzada ? Json(*config.versionForzada) : Json()},
                  {"url_descarga", "https://ordavio.com.ar/descargar"},
                  {"notas", ultima > kBuildActual ? Json("Mejoras de velocidad y correcciones en la caja.") : Json()}};
        return http::json(body);
    });
}
