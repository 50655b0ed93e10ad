#pragma once

#include <QUrl>

// An API address where nobody listens: a connection there is refused at once. A port below 1024
// is never handed out for port 0, so no other test's server can take it while the test runs (a
// port just freed can be).
inline QUrl urlSinServidor()
{
    return QUrl(QStringLiteral("http://127.0.0.1:1/api"));
}
