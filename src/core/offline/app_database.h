#pragma once

// The local SQLite database of the installation. One worker thread owns the connection and runs
// every statement, one job at a time, in the order posted; callers on the UI thread co_await
// the result. The file is opened, and its schema brought to version 3, by the first job.

#include "core/offline/rows.h"
#include "core/offline/sql.h"
#include "core/offline/table.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QThread;

// The connection as seen by code running on the worker. Inside AppDatabase::transaction all its
// writes are one transaction; inside AppDatabase::run each statement commits on its own.
class Tx {
public:
    explicit Tx(SqlConnection& connection) : _c(connection) {}

    // Plain SQL; every value goes through a bound parameter.
    int execute(const QString& sql, const SqlParams& params = {}) { return _c.run(sql, params); }
    std::vector<SqlRow> query(const QString& sql, const SqlParams& params = {}) { return _c.query(sql, params); }

    // `where` is an SQL condition written in code with `?` placeholders for `params`.
    template <RowClass Row>
    std::vector<Row> select(const QString& where = {}, const SqlParams& params = {}, const QString& orderBy = {})
    {
        std::vector<Row> out;
        forEach<Row>([&out](Row&& row) { out.push_back(std::move(row)); }, where, params, orderBy);
        return out;
    }
    // The same without collecting: each row is read straight from the statement and handed to
    // `fn` (taking a Row&&), so a large result can be turned into something else as it is read.
    template <RowClass Row, class F>
    void forEach(F&& fn, const QString& where = {}, const SqlParams& params = {}, const QString& orderBy = {})
    {
        std::vector<qsizetype> positions;
        _c.forEachRow(
            selectSql(descriptorOf<Row>(), QStringLiteral("*"), where, orderBy), params,
            [&](const QStringList& names) { positions = columnPositions<Row>(names); },
            [&](sqlite3_stmt* stmt) { fn(readRow<Row>(stmt, positions)); });
    }
    // The one matching row, or none; more than one is an error.
    template <RowClass Row>
    std::optional<Row> selectOne(const QString& where = {}, const SqlParams& params = {})
    {
        auto rows = select<Row>(where, params);
        if (rows.size() > 1)
            throw SqlError(0, QStringLiteral("Se esperaba una sola fila de %1.").arg(descriptorOf<Row>().tableName()));
        return rows.empty() ? std::nullopt : std::optional<Row>(std::move(rows.front()));
    }
    template <RowClass Row>
    qint64 count(const QString& where = {}, const SqlParams& params = {})
    {
        const auto rows = _c.query(selectSql(descriptorOf<Row>(), QStringLiteral("COUNT(*)"), where, {}), params);
        return std::get<qint64>(rows.front().values().front().data);
    }

    // Inserts the present slots; absent columns take their defaults. Returns the row id.
    template <CompanionClass Comp>
    qint64 insert(const Comp& row)
    {
        return insertColumns(descriptorOf<typename Comp::Row>(), checked(row, true), false);
    }
    // As insert, replacing a stored row with the same key.
    template <CompanionClass Comp>
    qint64 insertOrReplace(const Comp& row)
    {
        return insertColumns(descriptorOf<typename Comp::Row>(), checked(row, true), true);
    }
    // Inserts, or on a key conflict sets the present columns of `onConflict` (by default those of `row`).
    template <CompanionClass Comp>
    void insertOnConflictUpdate(const Comp& row, const std::optional<std::type_identity_t<Comp>>& onConflict = std::nullopt)
    {
        const Columns inserted = checked(row, true);
        if (onConflict && !(*onConflict == row)) {
            const Columns update = checked(*onConflict, false);
            upsertColumns(descriptorOf<typename Comp::Row>(), inserted, &update);
        } else {
            upsertColumns(descriptorOf<typename Comp::Row>(), inserted, nullptr);
        }
    }
    // Sets exactly the present slots on every row matching `where`; returns how many rows changed.
    template <CompanionClass Comp>
    int update(const Comp& row, const QString& where, const SqlParams& params = {})
    {
        return updateColumns(descriptorOf<typename Comp::Row>(), checked(row, false), where, params);
    }
    template <RowClass Row>
    int deleteWhere(const QString& where, const SqlParams& params = {})
    {
        return deleteRows(descriptorOf<Row>(), where, params);
    }

    SqlConnection& connection() { return _c; }

private:
    template <CompanionClass Comp>
    static Columns checked(const Comp& row, bool inserting)
    {
        Columns columns = toColumns(row);
        auto failures = descriptorOf<typename Comp::Row>().integrityFailures(columns, inserting);
        if (!failures.empty())
            throw InvalidDataError(toText(row), std::move(failures));
        return columns;
    }
    static QString selectSql(const TableDescriptor& t, const QString& what, const QString& where, const QString& orderBy);
    qint64 insertColumns(const TableDescriptor& t, const Columns& columns, bool replace);
    void upsertColumns(const TableDescriptor& t, const Columns& inserted, const Columns* update);
    int updateColumns(const TableDescriptor& t, const Columns& columns, const QString& where, const SqlParams& params);
    int deleteRows(const TableDescriptor& t, const QString& where, const SqlParams& params);

    SqlConnection& _c;
};

class AppDatabase : public QObject {
    Q_OBJECT
public:
    static constexpr int schemaVersion = 3;
    static QString fileName() { return QStringLiteral("app_ordavio.sqlite"); }
    // The application's own data directory; empty when the platform gives none.
    static QString defaultDirectory();

    // Touches nothing: the file is opened by the first statement.
    explicit AppDatabase(QString directory, QObject* parent = nullptr);
    ~AppDatabase() override;

    QString path() const;

    const TableDescriptor& localArticulos() const { return _tables[0]; }
    const TableDescriptor& localClientes() const { return _tables[1]; }
    const TableDescriptor& localCajas() const { return _tables[2]; }
    const TableDescriptor& localCajaMovimientos() const { return _tables[3]; }
    const TableDescriptor& localVentas() const { return _tables[4]; }
    const TableDescriptor& localVentaItems() const { return _tables[5]; }
    const TableDescriptor& syncQueueItems() const { return _tables[6]; }
    const TableDescriptor& operacionesPendientes() const { return _tables[7]; }
    const TableDescriptor& syncMeta() const { return _tables[8]; }
    const TableDescriptor& intentosDeVenta() const { return _tables[9]; }
    // Every schema entity, in creation order.
    const std::vector<TableDescriptor>& allTables() const { return _tables; }

    // In a coroutine, make the task first and then `co_await std::move(task)`: GCC 12 destroys a
    // capturing lambda that is a temporary of a co_await expression twice, and refuses braced
    // parameter lists ({...}) there.

    // Runs `fn(Tx&)` on the worker; each statement commits on its own.
    template <class F>
    auto run(F fn) -> QCoro::Task<std::invoke_result_t<F&, Tx&>>
    {
        return submit(std::move(fn), false);
    }
    // Runs `fn(Tx&)` on the worker between BEGIN and COMMIT; any exception rolls everything back
    // and reaches the caller.
    template <class F>
    auto transaction(F fn) -> QCoro::Task<std::invoke_result_t<F&, Tx&>>
    {
        return submit(std::move(fn), true);
    }

    // Shorthands for one statement.
    template <RowClass Row>
    QCoro::Task<std::vector<Row>> select(QString where = {}, SqlParams params = {}, QString orderBy = {})
    {
        return run([=](Tx& tx) { return tx.select<Row>(where, params, orderBy); });
    }
    template <RowClass Row>
    QCoro::Task<std::optional<Row>> selectOne(QString where = {}, SqlParams params = {})
    {
        return run([=](Tx& tx) { return tx.selectOne<Row>(where, params); });
    }
    template <CompanionClass Comp>
    QCoro::Task<qint64> insert(Comp row)
    {
        return run([=](Tx& tx) { return tx.insert(row); });
    }
    template <CompanionClass Comp>
    QCoro::Task<int> update(Comp row, QString where, SqlParams params = {})
    {
        return run([=](Tx& tx) { return tx.update(row, where, params); });
    }
    template <RowClass Row>
    QCoro::Task<int> deleteWhere(QString where, SqlParams params = {})
    {
        return run([=](Tx& tx) { return tx.deleteWhere<Row>(where, params); });
    }

    // Runs what is already queued, closes the connection and ends the worker. Later statements fail.
    void close();
    bool isClosed() const;
    // What every statement fails with once the database is closed.
    static SqlError errorDeCerrada();

signals:
    // After a write has committed, with the tables whose rows it changed.
    void tablesChanged(const QStringList& tables);

private:
    struct Job {
        std::function<void(Tx&)> body;
        std::function<void(std::exception_ptr)> done;
        bool transactional;
    };

    // The result stays here and is moved out to the caller: a future's result would be copied.
    template <class R>
    struct JobState {
        QPromise<void> promise;
        std::conditional_t<std::is_void_v<R>, bool, std::optional<R>> result{};

        void complete(std::exception_ptr error)
        {
            if (error)
                promise.setException(error);
            promise.finish();
        }
    };

    template <class F>
    auto submit(F fn, bool transactional) -> QCoro::Task<std::invoke_result_t<F&, Tx&>>
    {
        using R = std::invoke_result_t<F&, Tx&>;
        auto state = std::make_shared<JobState<R>>();
        QFuture<void> future = state->promise.future();
        state->promise.start();
        post({[state, fn = std::move(fn)](Tx& tx) mutable {
                  if constexpr (std::is_void_v<R>)
                      fn(tx);
                  else
                      state->result.emplace(fn(tx));
              },
              [state](std::exception_ptr error) { state->complete(error); }, transactional});
        co_await future; // rethrows the job's failure
        if constexpr (!std::is_void_v<R>)
            co_return std::move(*state->result);
    }

    void post(Job job);
    void work();
    void runJob(Job& job);
    void open();
    void migrate();

    QString _directory;
    std::vector<TableDescriptor> _tables;

    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Job> _jobs;
    bool _closed = false;
    std::unique_ptr<QThread> _thread;

    // Worker thread only.
    std::unique_ptr<SqlConnection> _connection;
    std::exception_ptr _openError;
};
