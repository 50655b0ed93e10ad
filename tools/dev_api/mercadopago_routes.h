#pragma once

#include <functional>

#include "negocio.h"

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

// Everything under /api/tenant/mercadopago. Gives how many charges of a business wait at its terminal.
std::function<qint64(const QString& tenantId)> registerMercadoPagoRoutes(QHttpServer& server, DemoShop& shop, Negocios& negocios, MercadoPagoRoutesConfig config);
