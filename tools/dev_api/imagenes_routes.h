#pragma once

class QHttpServer;

// Small pictures the demo accounts point at: a user's avatar and a business logo, under /media.
// Public, as a picture host would be.
void registerImagenesRoutes(QHttpServer& server);
