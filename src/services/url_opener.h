#pragma once

#include <QUrl>

// Opens an address in the user's browser (only http and https addresses are ever opened), or a
// file we saved in the desktop's default viewer.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // False when the address was refused or the system could not open it.
    virtual bool openUrl(const QUrl& url) = 0;
    // A local file by its path; false when the system could not open it.
    virtual bool abrirArchivo(const QString& ruta) = 0;

    static bool esWeb(const QUrl& url);
    // Addresses the server hands us (payment links, public documents) are opened only over https.
    static bool esHttps(const QUrl& url);
};

// The system's browser, through QDesktopServices.
class DesktopUrlOpener : public UrlOpener {
public:
    bool openUrl(const QUrl& url) override;
    bool abrirArchivo(const QString& ruta) override;
};
