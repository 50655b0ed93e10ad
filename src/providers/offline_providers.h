#pragma once

#include "core/offline/app_database.h"
#include "core/state/provider.h"

#include <QString>

// The folder of the database file (tests point it at a temporary folder).
extern const Provider<QString> appDocumentsDirectoryProvider;
// The one local database of the run; closed when the provider is disposed.
extern const Provider<AppDatabase> appDatabaseProvider;
// Live count of the queued operations still "pendiente"; no value until the first count.
extern const FutureProvider<qint64> operacionesPendientesCountProvider;
