#pragma once

#include "services/url_opener.h"

#include <QList>
#include <QUrl>

// The browser and the file viewer as the tests see them: record every address and file asked
// for, open or refuse as told.
class RecordingUrlOpener : public UrlOpener {
public:
    bool openUrl(const QUrl& url) override
    {
        opened.append(url);
        return abrir && esWeb(url);
    }
    bool abrirArchivo(const QString& ruta) override
    {
        archivos.append(ruta);
        return abrir;
    }
    QList<QUrl> opened;
    QList<QString> archivos; // local files asked to be opened
    bool abrir = true;
};
