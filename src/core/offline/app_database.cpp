/*
 * Runs SQL against the local SQLite file on one worker thread. The Tx methods build statements
 * from table descriptors and bind their values, while AppDatabase queues jobs. post() adds a job
 * and starts the worker if needed, work() takes jobs in order, and runJob() opens the file on
 * first use, wraps the body in a transaction when asked, announces changed tables and reports the
 * outcome through done. The mutex guards the queue and the closed flag; the connection and the
 * opening error are touched only on the worker.
 */
#include "core/offline/app_database.h"

#include <QDebug>
#include <QDir>
#include <QStandardPaths>
#include <QThread>

#include <sqlite3.h>

namespace {

QString columnList(const TableDescriptor& t, const Columns& columns)
{
    QStringList names;
    for (const auto& c : columns)
        names.append(sqlQuoted(t.columns()[size_t(c.index)].name));
    return names.join(QStringLiteral(", "));
}

// The present columns as one set, for the statement cache.
quint64 shapeOf(const Columns& columns)
{
    // One bit per column: indexes 0 and 2 give 1 + 4 = 5. Indexes must stay below 64. Order leaves
    // no trace in the mask, so equal sets must list their columns in the same order to fit a
    // cached statement's placeholders.
    quint64 mask = 0;
    for (const auto& c : columns)
        mask |= quint64(1) << c.index;
    return mask;
}

void bindColumns(sqlite3_stmt* stmt, const Columns& columns, int first = 1)
{
    // SQLite numbers parameters from 1; `first` lets a second set follow one already bound.
    for (size_t i = 0; i < columns.size(); ++i)
        SqlConnection::bind(stmt, first + int(i), columns[i].value);
}

// The schema version a table first appeared in, by creation order.
constexpr int kSinceVersion[] = {1, 2, 2, 2, 2, 2, 1, 2, 1, 3};

// SQLite's temporary files go to the application's temporary directory; set once per process.
void setTemporaryDirectory()
{
    // If the call throws, the flag stays unset and a later call tries again.
    static std::once_flag once;
    std::call_once(once, [] {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
        if (dir.isEmpty())
            throw SqlError(SQLITE_CANTOPEN, QStringLiteral("No se pudo obtener la carpeta temporal de la aplicación."));
        // Process-wide SQLite variable, to be set before a connection opens. The string comes from
        // SQLite's own allocator because SQLite may free it itself.
        sqlite3_temp_directory = sqlite3_mprintf("%s", QDir::toNativeSeparators(dir).toUtf8().constData());
    });
}

} // namespace

// ---- Tx -----------------------------------------------------------------------------------------

QString Tx::selectSql(const TableDescriptor& t, const QString& what, const QString& where, const QString& orderBy)
{
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(what, sqlQuoted(t.tableName()));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    if (!orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderBy;
    return sql;
}

qint64 Tx::insertColumns(const TableDescriptor& t, const Columns& columns, bool replace)
{
    const quint64 shape = shapeOf(columns);
    sqlite3_stmt* stmt = _c.preparedShape(&t, replace ? 1 : 0, shape, [&] {
        const QString verb = replace ? QStringLiteral("INSERT OR REPLACE INTO") : QStringLiteral("INSERT INTO");
        // SQLite has no form with an empty column list, so a row made only of defaults needs its
        // own syntax.
        if (columns.empty())
            return QStringLiteral("%1 %2 DEFAULT VALUES").arg(verb, sqlQuoted(t.tableName()));
        return QStringLiteral("%1 %2 (%3) VALUES (%4)")
            .arg(verb, sqlQuoted(t.tableName()), columnList(t, columns), sqlPlaceholders(qsizetype(columns.size())));
    });
    _c.bindAndFinish(stmt, [&] { bindColumns(stmt, columns); });
    return _c.lastInsertRowId();
}

void Tx::upsertColumns(const TableDescriptor& t, const Columns& inserted, const Columns* update)
{
    QStringList sets;
    // "excluded" is SQLite's name for the row whose insertion hit the conflict. Without `update`,
    // columns id and nombre give SET nombre = excluded.nombre, with no second binding; the key is
    // left out because it already matches.
    const TableDescriptor excluded = t.aliased(QStringLiteral("excluded"));
    for (const auto& c : update ? *update : inserted) {
        const QString name = sqlQuoted(t.columns()[size_t(c.index)].name);
        if (!update && t.columns()[size_t(c.index)].name == t.primaryKey())
            continue;
        sets.append(name + QStringLiteral(" = ") + (update ? QStringLiteral("?") : excluded.aliasedName() + QLatin1Char('.') + name));
    }
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (%4) DO ")
                      .arg(sqlQuoted(t.tableName()), columnList(t, inserted), sqlPlaceholders(qsizetype(inserted.size())),
                           sqlQuoted(t.primaryKey()));
    // With only the key present there is nothing to set, and an empty SET would not be valid SQL.
    sql += sets.isEmpty() ? QStringLiteral("NOTHING") : QStringLiteral("UPDATE SET ") + sets.join(QStringLiteral(", "));
    sqlite3_stmt* stmt = _c.prepared(sql);
    _c.bindAndFinish(stmt, [&] {
        bindColumns(stmt, inserted);
        // The SET placeholders come after those of VALUES: with 3 inserted columns the first one
        // is number 4.
        if (update)
            bindColumns(stmt, *update, int(inserted.size()) + 1);
    });
}

int Tx::updateColumns(const TableDescriptor& t, const Columns& columns, const QString& where, const SqlParams& params)
{
    // An UPDATE without assignments is not valid SQL, so nothing is run and no row counts as
    // changed.
    if (columns.empty())
        return 0;
    QStringList sets;
    for (const auto& c : columns)
        sets.append(sqlQuoted(t.columns()[size_t(c.index)].name) + QStringLiteral(" = ?"));
    QString sql = QStringLiteral("UPDATE %1 SET %2").arg(sqlQuoted(t.tableName()), sets.join(QStringLiteral(", ")));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    sqlite3_stmt* stmt = _c.prepared(sql);
    return _c.bindAndFinish(stmt, [&] {
        bindColumns(stmt, columns);
        // The condition's placeholders follow those of SET: with 2 columns, params[0] binds to
        // number 3.
        for (size_t i = 0; i < params.size(); ++i)
            SqlConnection::bind(stmt, int(columns.size() + i) + 1, params[i]);
    });
}

int Tx::deleteRows(const TableDescriptor& t, const QString& where, const SqlParams& params)
{
    // An empty `where` adds no condition, so every row of the table is deleted.
    QString sql = QStringLiteral("DELETE FROM %1").arg(sqlQuoted(t.tableName()));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return _c.run(sql, params);
}

// ---- AppDatabase --------------------------------------------------------------------------------

QString AppDatabase::defaultDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

AppDatabase::AppDatabase(QString directory, QObject* parent) : QObject(parent), _directory(std::move(directory))
{
    // The order is a contract: the table accessors index this list by position and kSinceVersion
    // runs parallel to it. A new table goes at the end, with its accessor and its version entry.
    for (const TableDescriptor* t :
         {&descriptorOf<LocalArticulo>(), &descriptorOf<LocalCliente>(), &descriptorOf<LocalCaja>(),
          &descriptorOf<LocalCajaMovimiento>(), &descriptorOf<LocalVenta>(), &descriptorOf<LocalVentaItem>(),
          &descriptorOf<SyncQueueItem>(), &descriptorOf<OperacionesPendiente>(), &descriptorOf<SyncMetaData>(),
          &descriptorOf<IntentoDeVentaGuardado>()})
        _tables.push_back(t->boundTo(this));
}

AppDatabase::~AppDatabase()
{
    // The worker uses this object's members, so it has to end before they are destroyed.
    close();
}

QString AppDatabase::path() const
{
    return QDir(_directory).filePath(fileName());
}

bool AppDatabase::isClosed() const
{
    std::lock_guard lock(_mutex);
    return _closed;
}

void AppDatabase::post(Job job)
{
    {
        std::lock_guard lock(_mutex);
        if (!_closed) {
            _jobs.push_back(std::move(job));
            // The thread starts with the first job, under the same lock, so two callers cannot
            // both create it.
            if (!_thread) {
                _thread.reset(QThread::create([this] { work(); }));
                _thread->setObjectName(QStringLiteral("AppDatabase"));
                _thread->start();
            }
            _wake.notify_one();
            return;
        }
    }
    // Called on the posting thread after the lock is released, so the caller gets its failure
    // although no worker will run the job.
    job.done(std::make_exception_ptr(errorDeCerrada()));
}

SqlError AppDatabase::errorDeCerrada()
{
    return SqlError(SQLITE_MISUSE, QStringLiteral("La base de datos local está cerrada."));
}

void AppDatabase::close()
{
    {
        std::lock_guard lock(_mutex);
        if (_closed)
            return;
        // Set under the lock: a job posted earlier is already queued and will run, a later one is
        // refused.
        _closed = true;
    }
    _wake.notify_all();
    if (_thread) {
        // Waits without holding the mutex, since the worker needs it to take the remaining jobs.
        _thread->wait();
        _thread.reset();
    }
}

void AppDatabase::work()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return !_jobs.empty() || _closed; });
            // An empty queue after the wait means the database was closed, so the loop ends only
            // when the queue is drained.
            if (_jobs.empty())
                break;
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        // Runs outside the lock, so callers can keep posting during a long statement.
        runJob(job);
    }
    // Closes the connection on the thread that used it, before close() stops waiting.
    _connection.reset();
}

void AppDatabase::runJob(Job& job)
{
    std::exception_ptr error;
    bool inTransaction = false;
    try {
        if (!_connection) {
            if (_openError)
                std::rethrow_exception(_openError);
            open();
        }
        Tx tx(*_connection);
        if (job.transactional) {
            _connection->exec("BEGIN");
            // Set only after BEGIN succeeded; if BEGIN fails there is nothing to roll back. It
            // stays set when COMMIT throws, so that case is rolled back too.
            inTransaction = true;
        }
        job.body(tx);
        if (inTransaction) {
            _connection->exec("COMMIT");
            inTransaction = false;
        }
    } catch (...) {
        error = std::current_exception();
        if (inTransaction) {
            try {
                _connection->exec("ROLLBACK");
            } catch (const std::exception& e) {
                // Only logged, so the caller receives the error that caused the rollback.
                qDebug() << "AppDatabase: ROLLBACK falló:" << e.what();
            }
        }
    }
    if (_connection) {
        // Taken after failures too, so leftovers are not attributed to the next job.
        QStringList changed = _connection->takeChangedTables();
        // A rolled-back transaction changed nothing; a failed plain job may have committed a part.
        if (job.transactional && error)
            changed.clear();
        // Queued, so the signal is emitted on the thread this object lives in, not on the worker.
        if (!changed.isEmpty())
            QMetaObject::invokeMethod(this, [this, changed] { emit tablesChanged(changed); }, Qt::QueuedConnection);
    }
    // Reached on success and failure alike; the coroutine waiting in submit() resumes only through
    // this call.
    job.done(error);
}

void AppDatabase::open()
{
    try {
        setTemporaryDirectory();
        if (_directory.isEmpty())
            throw SqlError(SQLITE_CANTOPEN, QStringLiteral("No se pudo obtener la carpeta de datos de la aplicación."));
        if (!QDir().mkpath(_directory))
            throw SqlError(SQLITE_CANTOPEN, QStringLiteral("No se pudo crear la carpeta %1.").arg(_directory));
        _connection = std::make_unique<SqlConnection>(path());
        // Write-ahead log: a commit syncs the log once instead of a journal and the file. FULL
        // still syncs at every commit, so a power cut at the counter loses nothing committed.
        _connection->exec("PRAGMA journal_mode = WAL");
        _connection->exec("PRAGMA synchronous = FULL");
        migrate();
        // Discards the changes recorded while opening, so the first job announces only its own.
        _connection->takeChangedTables();
    } catch (...) {
        // The opening is not retried: this and every later statement fail with the same error.
        _openError = std::current_exception();
        // Drops a half-prepared connection; the next job then finds none and rethrows the stored
        // error.
        _connection.reset();
        throw;
    }
}

void AppDatabase::migrate()
{
    // SQLite reports user_version 0 for a new file, which selects the branch creating all tables.
    const qint64 version = std::get<qint64>(_connection->query(QStringLiteral("PRAGMA user_version;")).front().values().front().data);
    if (version == 0) {
        for (const auto& t : _tables)
            _connection->exec(t.createStatement().toUtf8().constData());
    } else if (version < schemaVersion) {
        // A version 1 file gets the tables marked 2 and 3; a version 2 file gets only the last
        // one. Existing tables are left as they are.
        for (size_t i = 0; i < _tables.size(); ++i)
            if (kSinceVersion[i] > version)
                _connection->exec(_tables[i].createStatement().toUtf8().constData());
    }
    // Written after the tables, so the number advances only once every create statement has
    // succeeded.
    if (version != schemaVersion)
        _connection->exec(QStringLiteral("PRAGMA user_version = %1").arg(schemaVersion).toUtf8().constData());
}
