#pragma once

#include "services/url_opener.h"

#include <QList>
#include <QUrl>

// The browser as the tests see it: records every address asked for, opens or refuses as told.
class RecordingUrlOpener : public UrlOpener {
public:
    bool openUrl(const QUrl& url) override
    {
        opened.append(url);
        return abrir && esWeb(url);
    }
    QList<QUrl> opened;
    bool abrir = true;
};
