/*
 * Runs SQL on one SQLite connection and converts values between SQLite and Qt. A call takes its
 * statement from a cache, binds the parameters, steps through the rows and resets the statement on
 * the way out; SQLite failures are thrown as SqlError. Meanwhile an update hook notes which tables
 * are written, until takeChangedTables collects the names. Cached statements belong to the
 * connection and live as long as it does.
 */
#include "core/offline/sql.h"

#include <sqlite3.h>

#include <cmath>

namespace {
// Resets a statement when leaving scope, also on failure, so it can be reused.
struct ResetOnExit {
    // Borrowed from the connection's cache, so it is reset here and not finalized.
    sqlite3_stmt* stmt;
    ~ResetOnExit()
    {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

void bindAll(sqlite3_stmt* stmt, const SqlParams& params)
{
    // SQLite counts parameters from 1. Too many values throw a range error; placeholders left
    // without a value read as NULL.
    for (size_t i = 0; i < params.size(); ++i)
        SqlConnection::bind(stmt, int(i) + 1, params[i]);
}

} // namespace

SqlValue SqlConnection::column(sqlite3_stmt* stmt, int i)
{
    // Goes by the type of the stored value, not of the declared column.
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return SqlValue(qint64(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
        return SqlValue(sqlite3_column_double(stmt, i));
    case SQLITE_NULL:
        return SqlValue();
    default: {
        // The file holds UTF-8: Qt's decoder is faster than SQLite's conversion to UTF-16.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        // The text is copied because SQLite's buffer lasts only until the next step or reset.
        return SqlValue(QString::fromUtf8(text, sqlite3_column_bytes(stmt, i)));
    }
    }
}

SqlColumn SqlColumn::at(sqlite3_stmt* stmt, int index)
{
    // Read before any conversion, after which SQLite no longer defines the type.
    const int type = sqlite3_column_type(stmt, index);
    return {stmt, index, type, type == SQLITE_NULL};
}

SqlValue SqlColumn::value() const
{
    return SqlConnection::column(stmt, index);
}

SqlValue::SqlValue(const QDateTime& v)
{
    // An invalid date leaves the value null, so it is bound as NULL.
    if (v.isValid())
        data = unixSeconds(v);
}

QString SqlValue::toString() const
{
    if (const auto* i = std::get_if<qint64>(&data))
        return QString::number(*i);
    if (const auto* d = std::get_if<double>(&data))
        return QString::number(*d);
    if (const auto* s = std::get_if<QString>(&data))
        return *s;
    return QStringLiteral("null");
}

size_t qHash(const SqlValue& v, size_t seed)
{
    if (const auto* i = std::get_if<qint64>(&v.data))
        return qHash(*i, seed);
    if (const auto* d = std::get_if<double>(&v.data))
        return qHash(*d, seed);
    if (const auto* s = std::get_if<QString>(&v.data))
        return qHash(*s, seed);
    return seed;
}

QString sqlQuoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// For 3 this gives "?, ?, ?", and for 0 an empty string.
QString sqlPlaceholders(qsizetype n)
{
    return QStringList(n, QStringLiteral("?")).join(QStringLiteral(", "));
}

qint64 unixSeconds(const QDateTime& instant)
{
    const qint64 ms = instant.toMSecsSinceEpoch();
    // Rounds down, where plain division would round towards zero: -1500 ms gives -(2499 / 1000) =
    // -2, and 1500 ms gives 1.
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

const SqlValue* SqlRow::find(QStringView name) const
{
    // Finds the first column of that name. A null pointer means no such column, unlike a pointer
    // to a null value.
    const qsizetype i = _names->indexOf(name);
    return i < 0 ? nullptr : &_values[size_t(i)];
}

const SqlValue* SqlRow::find(QLatin1StringView name) const
{
    const qsizetype i = _names->indexOf(name);
    return i < 0 ? nullptr : &_values[size_t(i)];
}

SqlConnection::SqlConnection(const QString& path)
{
    // A connection is only ever used by the thread that opened it: SQLite need not lock around
    // every call (reading a large result calls it several times per column).
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually returns a handle even when opening fails. Its message must be copied
        // before the close, and the destructor will not run after the throw.
        const QString message = _db ? QString::fromUtf8(sqlite3_errmsg(_db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(_db);
        _db = nullptr;
        throw SqlError(rc, message);
    }
    sqlite3_extended_result_codes(_db, 1);
    // The hook keeps this address, so the object must stay in place while the connection is open.
    sqlite3_update_hook(_db, &SqlConnection::onUpdate, this);
}

SqlConnection::~SqlConnection()
{
    // Statements go first: sqlite3_close refuses to close while any remain. The shape cache holds
    // the same pointers and needs no pass.
    for (sqlite3_stmt* s : std::as_const(_statements))
        sqlite3_finalize(s);
    sqlite3_close(_db);
}

void SqlConnection::fail() const
{
    // Call it right after the failing call, since a later one on this connection can replace the
    // error.
    throw SqlError(sqlite3_extended_errcode(_db), QString::fromUtf8(sqlite3_errmsg(_db)));
}

void SqlConnection::exec(const char* sql)
{
    if (sqlite3_exec(_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail();
}

sqlite3_stmt* SqlConnection::prepared(const QString& sql)
{
    // The exact text is the key, so values belong in parameters: each new text adds a statement
    // that stays cached.
    auto it = _statements.constFind(sql);
    if (it != _statements.constEnd())
        return *it;
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v3(_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
        fail();
    _statements.insert(sql, stmt);
    return stmt;
}

void SqlConnection::bind(sqlite3_stmt* stmt, int index, const SqlValue& value)
{
    int rc = SQLITE_OK;
    if (const auto* i = std::get_if<qint64>(&value.data))
        rc = sqlite3_bind_int64(stmt, index, *i);
    else if (const auto* d = std::get_if<double>(&value.data))
        rc = sqlite3_bind_double(stmt, index, *d);
    else if (const auto* s = std::get_if<QString>(&value.data))
        rc = sqlite3_bind_text16(stmt, index, s->utf16(), int(s->size() * 2), SQLITE_TRANSIENT);
    else
        rc = sqlite3_bind_null(stmt, index);
    if (rc != SQLITE_OK)
        throw SqlError(rc, QString::fromUtf8(sqlite3_errstr(rc)));
}

sqlite3_stmt* SqlConnection::preparedShape(const void* table, int kind, quint64 columns,
                                           const std::function<QString()>& sql)
{
    // The key stands in for the text, and sql() runs only on the first miss. Equal keys must
    // therefore always build the same SQL.
    const Shape key{table, kind, columns};
    auto it = _shapes.constFind(key);
    if (it != _shapes.constEnd())
        return *it;
    sqlite3_stmt* stmt = prepared(sql());
    _shapes.insert(key, stmt);
    return stmt;
}

int SqlConnection::bindAndFinish(sqlite3_stmt* stmt, const std::function<void()>& binder)
{
    // Set up before binding, so a binder that throws halfway leaves no values behind.
    ResetOnExit reset{stmt};
    binder();
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        fail();
    // Statements other than INSERT, UPDATE and DELETE leave this count as the last such statement
    // set it.
    return sqlite3_changes(_db);
}

int SqlConnection::run(const QString& sql, const SqlParams& params)
{
    sqlite3_stmt* stmt = prepared(sql);
    return bindAndFinish(stmt, [&] { bindAll(stmt, params); });
}

std::vector<SqlRow> SqlConnection::query(const QString& sql, const SqlParams& params)
{
    std::shared_ptr<const QStringList> names;
    std::vector<SqlRow> rows;
    // The rows share one list of names, set before the first row arrives.
    forEachRow(
        sql, params, [&](const QStringList& columns) { names = std::make_shared<const QStringList>(columns); },
        [&](sqlite3_stmt* stmt) {
            std::vector<SqlValue> values;
            values.reserve(size_t(names->size()));
            for (int i = 0; i < int(names->size()); ++i)
                values.push_back(column(stmt, i));
            rows.emplace_back(names, std::move(values));
        });
    return rows;
}

void SqlConnection::forEachRow(const QString& sql, const SqlParams& params,
                               const std::function<void(const QStringList&)>& start,
                               const std::function<void(sqlite3_stmt*)>& row)
{
    sqlite3_stmt* stmt = prepared(sql);
    ResetOnExit reset{stmt};
    bindAll(stmt, params);
    const int n = sqlite3_column_count(stmt);
    QStringList names;
    names.reserve(n);
    for (int i = 0; i < n; ++i)
        names.append(QString::fromUtf8(sqlite3_column_name(stmt, i)));
    // Called once, even if no row follows.
    start(names);
    int rc;
    // The callback must not run the same SQL text again: it would get this very statement and
    // reset it mid-loop.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        row(stmt);
    if (rc != SQLITE_DONE)
        fail();
}

qint64 SqlConnection::lastInsertRowId() const
{
    // A failed insert leaves the earlier id in place, so ask only after a successful one.
    return sqlite3_last_insert_rowid(_db);
}

void SqlConnection::onUpdate(void* self, int, const char*, const char* table, qint64)
{
    auto& changed = static_cast<SqlConnection*>(self)->_changed;
    // Bulk writes hit the same table row after row: check the last one first.
    if (!changed.isEmpty() && changed.constLast() == table)
        return;
    // Writes to a, a, b, a leave the list a, b. Names are noted as rows are written, before any
    // commit.
    if (!changed.contains(table))
        changed.append(QByteArray(table));
}

QStringList SqlConnection::takeChangedTables()
{
    QStringList tables;
    for (const auto& t : std::as_const(_changed))
        tables.append(QString::fromUtf8(t));
    // Emptied here, so each change is reported to one caller only.
    _changed.clear();
    return tables;
}
