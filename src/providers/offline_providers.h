#pragma once

#include "core/offline/app_database.h"
#include "core/state/provider.h"

#include <QString>
#include <optional>

struct UserModel;

// Whose local data is open: one account in one business. Each owner has a database file of
// its own, so one owner's queue is never replayed with another's token.
struct PropietarioLocal {
    QString usuarioId;
    std::optional<QString> nombreComercio;

    bool operator==(const PropietarioLocal&) const = default;
    // The name of the owner's folder: a hash, so no id or business name can shape the path.
    QString carpeta() const;
};

// The owner of a signed-in user; none without one.
std::optional<PropietarioLocal> propietarioDe(const UserModel* user);

// The base folder of the local data (tests point it at a temporary folder).
extern const Provider<QString> appDocumentsDirectoryProvider;
// The owner of the session, rebuilt (with everything built on it) only when the account or the
// business changes, not at every change of the session state.
extern const Provider<std::optional<PropietarioLocal>> propietarioLocalProvider;
// The owner's local database, in its own folder under the base folder; closed when the owner
// changes or signs out. Fails when nobody is signed in.
extern const Provider<AppDatabase> appDatabaseProvider;
// Live count of the owner's queued operations still "pendiente"; 0 when nobody is signed in,
// no value until the first count.
extern const FutureProvider<qint64> operacionesPendientesCountProvider;
