#pragma once

// The realtime server of dev_api run as a real process, and a client's settings pointing at it.

#include "support/await.h"
#include "support/dev_api_proceso.h"

#include "core/app_settings.h"
#include "services/reverb_client.h"

#include <QMessageAuthenticationCode>

// The secret the tests hand to dev_api, so a fake API can sign channels it accepts.
inline const QByteArray kSecretoDePrueba = "secreto-de-las-pruebas";

// Settings for a client of `dev`'s realtime server whose channels `apiBase` authorises; it
// reconnects after 50 ms instead of a second.
inline ReverbAjustes ajustesDePrueba(const DevApiProceso& dev, const QUrl& apiBase)
{
    ReverbAjustes a = ReverbAjustes::deApi(apiBase);
    a.servidor = {QStringLiteral("ws"), QStringLiteral("127.0.0.1"), dev.puertoRealtime};
    a.reconexion = std::chrono::milliseconds(50);
    return a;
}

// What "/broadcasting/auth" answers for a connection and a channel, signed with `secreto`.
inline QString firmaDeCanal(const QString& socketId, const QString& canal, const QByteArray& secreto = kSecretoDePrueba)
{
    return QString::fromLatin1(AppSettings::realtimeAppKey) + QLatin1Char(':') +
           QString::fromLatin1(QMessageAuthenticationCode::hash((socketId + QLatin1Char(':') + canal).toUtf8(), secreto,
                                                                QCryptographicHash::Sha256)
                                   .toHex());
}

// Broadcasts `codigo` as a phone would (through dev_api); how many connections received it.
inline int escanear(ApiClient& dev, const QString& sesionId, const QString& codigo, const QString& evento = {})
{
    Json body{{"sesion_id", sesionId.toStdString()}, {"codigo", codigo.toStdString()}};
    if (!evento.isEmpty())
        body["evento"] = evento.toStdString();
    const ApiResponse r = await(dev.post(QStringLiteral("/celular/escanear"), body));
    return int(r.data.at("recibieron").get<qint64>());
}
