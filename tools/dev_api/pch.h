// Precompiled for every route file: the HTTP server, JSON and the shared answers.
#pragma once

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

#include "demo_shop.h"
#include "http.h"
