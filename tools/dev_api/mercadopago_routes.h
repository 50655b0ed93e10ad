#pragma once

#include <functional>

#include "negocio.h"
#include "notificaciones_routes.h"
#include "ventas_seccion_routes.h"

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <optional>

class DemoShop;
class QCommandLineParser;
class QHttpServer;

// The demo shops' Mercado Pago account and its stand-in Point terminals.
struct MercadoPagoRoutesConfig {
    enum class Terminales { una, varias, sinIntegrar, ninguna };
    enum class Cobro { aprobado, rechazado, cancelado, vencido, sinRespuesta };

    bool conectada = false;
    Terminales terminales = Terminales::una;
    Cobro cobro = Cobro::aprobado;

    static QList<QCommandLineOption> options();
    // None with a readable error when a value is not one of the listed ones.
    static std::optional<MercadoPagoRoutesConfig> fromParser(const QCommandLineParser& parser, QString& error);
};

// What the other routes read of a business's Point charges.
struct CobrosPoint {
    CobrosPointEsperando esperando; // still waiting at the terminal
    CobrosPointSinVenta sinVenta;   // approved, and no sale records them
};

// Everything under /api/tenant/mercadopago.
CobrosPoint registerMercadoPagoRoutes(QHttpServer& server, DemoShop& shop, Negocios& negocios, MercadoPagoRoutesConfig config);
