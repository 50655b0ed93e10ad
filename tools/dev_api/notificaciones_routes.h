#pragma once

#include "negocio.h"

#include <functional>

class DemoShop;
class QHttpServer;

// How many Point charges of a business (by id) are still waiting at the terminal.
using CobrosPointEsperando = std::function<qint64(const QString& tenantId)>;

// The shop's notices and the missing-stock report, computed from the business's catalogue, its
// quotes and its Point charges (`cobrosPoint` is read at each request, so it may be set later).
// Registered before the catalogue routes: "/api/articulos/stock-bajo" is not an article id.
void registerNotificacionesRoutes(QHttpServer& server, Negocios& negocios, const DemoShop& shop,
                                  const CobrosPointEsperando& cobrosPoint);
