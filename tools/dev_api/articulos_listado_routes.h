#pragma once

#include "negocio.h"

class QHttpServer;

// The catalogue as a CSV file: the download, and the upload (multipart, one file part "archivo")
// that changes the articles whose barcodes it lists. Registered before the catalogue routes.
void registerArticulosListadoRoutes(QHttpServer& server, Negocios& negocios);
