#pragma once

#include "negocio.h"

class DemoShop;
class QHttpServer;

// The monthly reports over the sales really made, grouped by the articles' rubro or brand, the
// customers' zone or the seller, and the employees' commissions of a range of days.
void registerReportesRoutes(QHttpServer& server, Negocios& negocios, const DemoShop& shop);
