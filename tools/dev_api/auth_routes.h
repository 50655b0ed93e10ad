#pragma once

#include "demo_shop.h"

class QHttpServer;

struct AuthRoutesConfig {
    // Where the browser sign-in goes back to: the application's loopback listener.
    quint16 listenerPort = 8888;
};

// The session's requests: sign-in, business choice, registration, the user, sign-out, the
// contract, and a local stand-in for the Google pages.
void registerAuthRoutes(QHttpServer& server, DemoShop& shop, AuthRoutesConfig config);
