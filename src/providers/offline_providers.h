#pragma once

#include "core/offline/app_database.h"
#include "core/offline/carpetas_de_negocio.h"
#include "core/state/provider.h"

#include <optional>

// The base folder of the local data (tests point it at a temporary folder).
extern const Provider<QString> appDocumentsDirectoryProvider;
// The folder of the signed-in session's business (core/offline/carpetas_de_negocio.h); none
// while nobody is signed in. Rebuilt, with everything built on it, when another session begins;
// under the same session a new business name is a rename and the folder stays open.
extern const Provider<std::optional<NegocioLocal>> negocioLocalProvider;
// The business's local database, shared by every account of the business on this computer; it
// first takes in the folders the business carries over. Closed when another session begins or
// the user signs out. Fails when nobody is signed in.
extern const Provider<AppDatabase> appDatabaseProvider;
// Live count of the business's queued operations still "pendiente"; 0 when nobody is signed in,
// no value until the first count.
extern const FutureProvider<qint64> operacionesPendientesCountProvider;
