#pragma once

// Where the local data of a business lives on this computer: one folder per business under
// "negocios" in the base folder, shared by every account of that business, so that a cashier's
// queue is replayed by whoever signs in next for the same shop, and never by another shop's
// account. Beside its database a folder keeps who it belongs to (negocio.json): the business's
// name, the business id when a session knew it, the fingerprint of the last session token that
// used it (a token belongs to one business, so under the same token a new name is a rename), and
// the accounts that signed in to it.

#include "core/offline/app_database.h"

#include <QString>
#include <QStringList>
#include <optional>

// The signed-in session, as far as the local data cares.
struct SesionLocal {
    QString usuarioId;
    std::optional<QString> nombreComercio;
    // The business id: the one the server sent with the user, or the one the sign-in chose.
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
// recorded in it. A folder that records a business id is taken by a session of that id alone.
// Otherwise the evidence, strongest first, is the session token, then an account that signed in
// to it before (the business was renamed meanwhile), then the name, the last two only while the
// session knows no business id, and the name only when no other folder has it. The business's
// other folders, found by the same evidence but never by the name, are carried into it, and so
// is the session account's folder of the older per-account layout.
NegocioLocal ubicarNegocio(const QString& base, const SesionLocal& sesion);

// A change seen under the same session (a rename, the business id now known) recorded in the folder.
void renombrarNegocio(const QString& carpeta, const SesionLocal& sesion);

// The folder of the older layout, one per account and business name.
QString carpetaPorCuenta(const QString& base, const QString& usuarioId, const std::optional<QString>& nombreComercio);

// Carries the local data of `carpeta` into the database of `tx` and deletes that folder: its
// queue interleaved by time with the database's own (each keeping its order; an operation that
// is already there is not added again), the rows the server has not confirmed, and the copy of
// the shop where the database has none. Runs outside a transaction; when it fails nothing of it
// is written and the folder stays for the next time.
void traerCarpeta(Tx& tx, const QString& carpeta);
