#pragma once

#include "core/state/provider.h"
#include "services/actualizacion_service.h"

// The update check; it follows the shared client's address but never its token.
extern const Provider<ActualizacionService> actualizacionServiceProvider;
