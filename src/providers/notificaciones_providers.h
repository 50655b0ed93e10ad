#pragma once

#include "core/state/provider.h"
#include "models/faltantes_model.h"
#include "services/notificaciones_repository.h"

extern const Provider<NotificacionesRepository> notificacionesRepositoryProvider;
// The shop's notices for the whole run. Loads again when the signed-in user or the business name
// changes; a failed read is an error (keeping the previous notices), never retried by itself.
extern const FutureProvider<NotificacionesModel> notificacionesProvider;
// The missing-stock report, read again on each opening of its screen (released when unwatched).
extern const FutureProvider<FaltantesModel> faltantesProvider;
