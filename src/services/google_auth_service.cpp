/*
 * Builds the sign-in address from the API base and opens it in the browser with the listener
 * already waiting. The coroutine finishes once the browser has been asked, not when the user has
 * signed in, and failures are only logged.
 */
#include "services/google_auth_service.h"

#include <QLoggingCategory>
#include <QUrlQuery>

Q_LOGGING_CATEGORY(lcGoogleAuth, "ordavio.googleauth")

GoogleAuthService::GoogleAuthService(QUrl apiBaseUrl, std::shared_ptr<UrlOpener> opener,
                                     std::shared_ptr<DeepLinkService> listener)
    : _apiBaseUrl(std::move(apiBaseUrl)), _opener(std::move(opener)), _listener(std::move(listener))
{
}

QUrl GoogleAuthService::signInUrl() const
{
    // Query and fragment go first because the path is appended as text and would otherwise land
    // inside them.
    QByteArray base = _apiBaseUrl.toEncoded(QUrl::RemoveQuery | QUrl::RemoveFragment);
    // A base ending in /api// becomes /api, so the join has a single slash.
    while (base.endsWith('/'))
        base.chop(1);
    QUrl url = QUrl::fromEncoded(base + "/auth/google/redirect");
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("producto"), QStringLiteral("ordavio"));
    url.setQuery(query);
    return url;
}

QCoro::Task<void> GoogleAuthService::signInDesktop()
{
    const QUrl url = signInUrl();
    // Leaves before the listener is armed, so there is no wait to undo.
    if (!UrlOpener::esWeb(url)) {
        qCWarning(lcGoogleAuth) << "La dirección de la API no es http ni https; no se abre el navegador.";
        co_return;
    }
    // Armed before the browser opens: the answer may come back quickly.
    if (_listener)
        _listener->esperarResultado();
    if (!_opener->openUrl(url)) {
        qCWarning(lcGoogleAuth) << "No se pudo abrir el navegador.";
        if (_listener)
            _listener->dejarDeEsperar(); // nothing will come back: no open window for others
    }
    co_return;
}
