#pragma once

#include "negocio.h"

#include <QCommandLineOption>
#include <QList>

class QCommandLineParser;
class QHttpServer;

// How the demo shops invoice electronically. Off by default; with --factura-electronica a
// VAT-registered shop already set up in the test environment. The stand-in tax authority answers
// every voucher as authorised, or as rejected (--factura-rechazada) or pending (--factura-pendiente).
struct ArcaRoutesConfig {
    bool activa = false;
    enum class Respuesta { autoriza, rechaza, demora };
    Respuesta respuesta = Respuesta::autoriza;

    static QList<QCommandLineOption> options();
    static ArcaRoutesConfig fromParser(const QCommandLineParser& parser);
};

// Everything under /api/arca, and /api/ventas/<id>/facturar and /api/ventas/<id>/factura/enlace.
void registerArcaRoutes(QHttpServer& server, Negocios& negocios, ArcaRoutesConfig config);

// A sale registered with voucher type "F" gets its voucher at once, as the real server does.
void facturarSiSePidio(Negocio& n, Json& venta);
