/*
 * Decides by scheme and host whether an address may go to the browser, and hands local files to
 * the desktop by path.
 */
#include "services/url_opener.h"

#include <QDesktopServices>

bool UrlOpener::esWeb(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QStringLiteral("https") || scheme == QStringLiteral("http"));
}

bool UrlOpener::esHttps(const QUrl& url)
{
    return esWeb(url) && url.scheme().toLower() == QStringLiteral("https");
}

bool DesktopUrlOpener::openUrl(const QUrl& url)
{
    // A local file or another scheme handler must never be started from here.
    if (!esWeb(url))
        return false;
    return QDesktopServices::openUrl(url);
}

bool DesktopUrlOpener::abrirArchivo(const QString& ruta)
{
    return !ruta.isEmpty() && QDesktopServices::openUrl(QUrl::fromLocalFile(ruta));
}
