#pragma once

#include "core/network/api_client.h"
#include "support/await.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>
#include <QUrl>

#include <memory>

// The stand-in API (built next to the tests) as a separate process, stopped with its owner.
struct DevApiProceso {
    QProcess proceso;
    QUrl base;
    quint16 puertoRealtime = 0; // where its realtime server listens

    DevApiProceso() = default;
    DevApiProceso(const DevApiProceso&) = delete;
    DevApiProceso& operator=(const DevApiProceso&) = delete;
    ~DevApiProceso()
    {
        proceso.kill();
        proceso.waitForFinished(5000);
    }

    // The dev_api program of this build, or empty when the tests run outside CTest.
    static QString binario()
    {
        const QString dir = qEnvironmentVariable("ORDAVIO_BIN_DIR");
        return dir.isEmpty() ? QString() : dir + QStringLiteral("/tools/dev_api/dev_api");
    }

    // Starts it on a free port with these extra arguments and waits until it says where it
    // listens. Empty when it runs, else why not.
    QString iniciar(const QStringList& args = {})
    {
        const QString bin = binario();
        if (bin.isEmpty() || !QFile::exists(bin))
            return QStringLiteral("dev_api no está compilado");
        // Its realtime server on a free port too, so runs side by side do not collide.
        proceso.start(bin, QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--realtime-port"),
                                       QStringLiteral("0")} + args);
        const QRegularExpression linea(QStringLiteral("escuchando en (\\S+)"));
        QString salida;
        if (!QTest::qWaitFor(
                [&] {
                    salida += QString::fromUtf8(proceso.readAllStandardOutput());
                    return linea.match(salida).hasMatch();
                },
                10000))
            return QStringLiteral("dev_api no arrancó: ") + salida + QString::fromUtf8(proceso.readAllStandardError());
        base = QUrl(linea.match(salida).captured(1));
        const QRegularExpression realtime(QStringLiteral("tiempo real en ws://127\\.0\\.0\\.1:(\\d+)"));
        puertoRealtime = quint16(realtime.match(salida).captured(1).toUInt());
        return {};
    }

    // A client of this process (its other settings as given).
    std::shared_ptr<ApiClient> cliente(ApiClientSettings ajustes = {}) const
    {
        ajustes.baseUrl = base;
        return std::make_shared<ApiClient>(ajustes);
    }
    // Signs `client` in with a demo account of one business.
    static void ingresar(ApiClient& client, const char* email = "admin@demo.ordavio", const char* password = "demo-admin")
    {
        const ApiResponse login = await(client.post(QStringLiteral("/login"), Json{{"email", email}, {"password", password}}));
        client.setToken(json::str(login.data.at("token")));
    }
};
