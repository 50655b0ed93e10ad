#pragma once

class DemoShop;
class QHttpServer;

// The business's accounts ("/empleados": list, new account, role, state and commission) and its
// own settings (PUT "/tenant", the logo upload "/tenant/logo", served back from this server),
// for its administrators.
void registerAdministracionRoutes(QHttpServer& server, DemoShop& shop);
