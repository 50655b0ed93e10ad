#pragma once

#include "demo_shop.h"
#include "realtime_server.h"

#include <QCommandLineOption>
#include <QList>

#include <memory>

class QCommandLineParser;
class QHttpServer;

// The realtime server's settings: its port (8080, where the application looks for it next to an
// http API; 0 takes a free one), the application key the clients name, and the secret that signs
// private channels (a new random one per run unless given).
struct RealtimeRoutesConfig {
    quint16 puerto = 8080;
    QString appKey;
    QByteArray secreto;

    static QList<QCommandLineOption> options();
    // None (with `error` set) for an invalid port.
    static std::optional<RealtimeRoutesConfig> fromParser(const QCommandLineParser& parser, QString& error);
};

// Phone pairing: POST /api/sesiones-pos, /api/sesiones-pos/parear, /api/broadcasting/auth, and
// the realtime server that relays the scanned codes. A person plays the phone on the page
// /celular (or with POST /api/celular/escanear {"sesion_id", "codigo"}); POST
// /api/celular/desconectar drops every realtime connection to try the reconnection.
// Prints where the realtime server listens; keep the result alive while serving.
std::unique_ptr<ServidorRealtime> registerRealtimeRoutes(QHttpServer& server, DemoShop& shop, const RealtimeRoutesConfig& config);
