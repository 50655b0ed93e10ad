#pragma once

#include "negocio.h"

#include <QCommandLineOption>
#include <QList>

class QCommandLineParser;
class QHttpServer;

// Whether the demo shops invoice electronically: off by default, on with --factura-electronica
// (a VAT-registered shop in the test environment).
struct ArcaRoutesConfig {
    bool activa = false;

    static QList<QCommandLineOption> options();
    static ArcaRoutesConfig fromParser(const QCommandLineParser& parser);
};

// GET /api/arca/estado and /api/arca/configuracion.
void registerArcaRoutes(QHttpServer& server, Negocios& negocios, ArcaRoutesConfig config);
