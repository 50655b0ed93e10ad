#pragma once

// Small helpers shared by the offline tests: read a database file directly with its own
// connection. (Waiting for tasks: support/await.h.)

#include "core/offline/app_database.h"
#include "support/await.h"

#include <QCoroTask>
#include <QTemporaryDir>

#include <exception>
#include <optional>
#include <variant>

// The rows of a query, run on the database's own worker.
inline std::vector<SqlRow> consulta(AppDatabase& db, const QString& sql, const SqlParams& params = {})
{
    return await(db.run([=](Tx& tx) { return tx.query(sql, params); }));
}

// The first column of the first row of a query on the file, read with a separate connection.
inline SqlValue scalar(const QString& path, const QString& sql, const SqlParams& params = {})
{
    SqlConnection c(path);
    return c.query(sql, params).front().values().front();
}

inline QStringList tableNames(const QString& path)
{
    SqlConnection c(path);
    QStringList names;
    for (const auto& r : c.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name <> "
                                                "'sqlite_sequence' ORDER BY rowid")))
        names.append(r.values().front().toString());
    return names;
}
