/*
 * Asks the server for the current build and hands a download address to the browser opener. Both
 * coroutines catch what is thrown inside them and answer with a plain result, none or false, so a
 * caller can await them without a try block. They keep no state between calls beyond the settings
 * and the opener given at construction.
 */
#include "services/actualizacion_service.h"

#include "services/url_opener.h"

#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcActualizacion, "ordavio.actualizacion")

ActualizacionService::ActualizacionService(ApiClientSettings settings, std::shared_ptr<UrlOpener> opener)
    : _settings(std::move(settings)), _opener(std::move(opener))
{
}

QCoro::Task<std::optional<InfoVersion>> ActualizacionService::consultar()
{
    try {
        // A client of its own: the check never carries the session's token.
        auto client = std::make_unique<ApiClient>(_settings);
        const QueryParams query{{QStringLiteral("producto"), QStringLiteral("ordavio")},
                                {QStringLiteral("plataforma"), QStringLiteral("mac")}};
        auto pedido = client->get(QStringLiteral("/app-version"), query);
        const ApiResponse response = co_await std::move(pedido);
        co_return InfoVersion::desdeJson(response.data);
    } catch (const std::exception& e) {
        qCDebug(lcActualizacion).noquote() << "No se pudo consultar la versión: " + QString::fromUtf8(e.what());
    } catch (...) {
        qCDebug(lcActualizacion) << "No se pudo consultar la versión: error desconocido";
    }
    co_return std::nullopt;
}

QCoro::Task<bool> ActualizacionService::abrirDescarga(QString url)
{
    try {
        // Strict parsing leaves a malformed address as an invalid QUrl instead of repairing it;
        // with no opener the short circuit gives false.
        co_return _opener && _opener->openUrl(QUrl(url, QUrl::StrictMode));
    } catch (...) {
        co_return false;
    }
}
