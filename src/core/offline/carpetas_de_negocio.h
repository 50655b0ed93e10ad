#pragma once

// Where the local data of a business lives on this computer: one folder per business under
// "negocios" in the base folder, shared by every account of that business, so that a cashier's
// queue is replayed by whoever signs in next for the same shop, and never by another shop's
// account. Beside its database a folder keeps who it belongs to (negocio.json): the business's
// name, the business id when a sign-in chose one, and the fingerprint of the last session token
// that used it (a token belongs to one business, so under the same token a new name is a rename).

#include "core/offline/app_database.h"

#include <QString>
#include <QStringList>
#include <optional>

// The signed-in session, as far as the local data cares.
struct SesionLocal {
    QString usuarioId;
    std::optional<QString> nombreComercio;
    // The business id, only when the sign-in asked the account to choose one.
    std::optional<QString> tenantId;
    // Fingerprint of the bearer token; empty without one.
    QString huella;

    bool operator==(const SesionLocal&) const = default;
};

// The business's folder, and the folders whose data it takes in before anything else runs on it.
struct NegocioLocal {
    QString carpeta;
    QStringList aTraer;

    bool operator==(const NegocioLocal&) const = default;
};

// The fingerprint of a bearer token (SHA-256, hex): the token itself is never written.
QString huellaDeToken(const QByteArray& token);

// The folder of the session's business under `base`, made when there is none, and the session
// recorded in it. In this order:
// 1. the folder of the same session token: the business was renamed (here or elsewhere), the
//    folder takes the new name;
// 2. the folder of the business id the sign-in chose, whatever its name now;
// 3. the folder of the same name whose business id does not contradict the session's: the only
//    one, or else the one without an id (it takes the chosen id, if any);
// 4. a new folder.
// Other folders under the same name and id as the chosen one (before or after this session) are
// the same business and are carried into it, and so is the session account's folder of the older
// per-account layout.
NegocioLocal ubicarNegocio(const QString& base, const SesionLocal& sesion);

// A rename seen under the same session: the folder takes the business's new name.
void renombrarNegocio(const QString& carpeta, const std::optional<QString>& nombreComercio);

// The folder of the older layout, one per account and business name.
QString carpetaPorCuenta(const QString& base, const QString& usuarioId, const std::optional<QString>& nombreComercio);

// Carries the local data of `carpeta` into the database of `tx` and deletes that folder: its
// queue interleaved by time with the database's own (each keeping its order; an operation that
// is already there is not added again), the rows the server has not confirmed, and the copy of
// the shop where the database has none. Runs outside a transaction; when it fails nothing of it
// is written and the folder stays for the next time.
void traerCarpeta(Tx& tx, const QString& carpeta);
