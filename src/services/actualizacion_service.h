#pragma once

#include "core/network/api_client.h"
#include "models/info_version.h"

#include <QCoroTask>
#include <memory>
#include <optional>

class UrlOpener;

// Asks the server which build is current, and opens the download in the browser.
class ActualizacionService {
public:
    // Each check uses a client of its own on these settings, without the session's token.
    ActualizacionService(ApiClientSettings settings, std::shared_ptr<UrlOpener> opener);

    // The current build's description, or none when the check failed or the answer is unreadable.
    QCoro::Task<std::optional<InfoVersion>> consultar();
    // True when the browser was asked to open the address; never throws.
    QCoro::Task<bool> abrirDescarga(QString url);

private:
    ApiClientSettings _settings;
    std::shared_ptr<UrlOpener> _opener;
};
