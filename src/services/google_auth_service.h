#pragma once

#include "services/deep_link_service.h"
#include "services/url_opener.h"

#include <QCoroTask>
#include <QUrl>
#include <memory>

// Starts the browser sign-in: opens the API's Google page, which ends at the loopback listener.
class GoogleAuthService {
public:
    GoogleAuthService(QUrl apiBaseUrl, std::shared_ptr<UrlOpener> opener, std::shared_ptr<DeepLinkService> listener);

    // Arms the listener for this one sign-in and asks the browser to open the page.
    QCoro::Task<void> signInDesktop();
    // The API base URL + "/auth/google/redirect?producto=ordavio".
    QUrl signInUrl() const;

private:
    QUrl _apiBaseUrl;
    std::shared_ptr<UrlOpener> _opener;
    std::shared_ptr<DeepLinkService> _listener;
};
