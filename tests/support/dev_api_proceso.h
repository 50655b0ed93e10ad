#pragma once

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>
#include <QUrl>

// Starts the stand-in API (built next to the tests) on a free port with these extra arguments
// and waits until it says where it listens. Empty when it runs, else why not.
inline QString iniciarDevApi(QProcess& proceso, const QStringList& args, QUrl& base)
{
    const QString dir = qEnvironmentVariable("ORDAVIO_BIN_DIR");
    const QString bin = dir + QStringLiteral("/tools/dev_api/dev_api");
    if (dir.isEmpty() || !QFile::exists(bin))
        return QStringLiteral("dev_api no está compilado");
    proceso.start(bin, QStringList{QStringLiteral("--port"), QStringLiteral("0")} + args);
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
    return {};
}
