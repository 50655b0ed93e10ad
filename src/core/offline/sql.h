#pragma once

// The thin layer over SQLite's C API: values, bound parameters, one connection with a cache of
// prepared statements. Everything here runs on the database worker thread only.

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One SQL value: NULL, integer, real or text. Bools are stored as 0/1, date-times as whole
// Unix seconds (the floor of the instant).
struct SqlValue {
    std::variant<std::monostate, qint64, double, QString> data;

    SqlValue() = default;
    SqlValue(std::nullptr_t) {}
    SqlValue(std::nullopt_t) {}
    SqlValue(int v) : data(qint64(v)) {}
    SqlValue(qint64 v) : data(v) {}
    SqlValue(bool v) : data(qint64(v ? 1 : 0)) {}
    SqlValue(double v) : data(v) {}
    SqlValue(QString v) : data(std::move(v)) {}
    SqlValue(const char* v) : data(QString::fromUtf8(v)) {}
    SqlValue(const QDateTime& v);
    template <class T>
    SqlValue(const std::optional<T>& v)
    {
        if (v)
            *this = SqlValue(*v);
    }

    bool isNull() const { return std::holds_alternative<std::monostate>(data); }
    // For text forms: NULL as "null", text as it is.
    QString toString() const;
    bool operator==(const SqlValue&) const = default;
};

size_t qHash(const SqlValue& v, size_t seed = 0);

using SqlParams = std::vector<SqlValue>;

// A table or column name as an SQL identifier: "name".
QString sqlQuoted(const QString& name);
// "?, ?, ?" for n parameters.
QString sqlPlaceholders(qsizetype n);

// Whole Unix seconds of an instant, rounded down (also before 1970).
qint64 unixSeconds(const QDateTime& instant);

// One result row: column names (shared by all rows of a query) and values.
class SqlRow {
public:
    SqlRow(std::shared_ptr<const QStringList> names, std::vector<SqlValue> values)
        : _names(std::move(names)), _values(std::move(values))
    {
    }
    // The value under `name`, or nullptr when the row has no such column.
    const SqlValue* find(QStringView name) const;
    const SqlValue* find(QLatin1StringView name) const;
    const std::vector<SqlValue>& values() const { return _values; }
    const QStringList& names() const { return *_names; }

private:
    std::shared_ptr<const QStringList> _names;
    std::vector<SqlValue> _values;
};

// Column `index` of the row a statement stands on, with its SQLite storage class: read straight
// into a field of the same kind, without an SqlValue in between.
struct SqlColumn {
    sqlite3_stmt* stmt;
    int index;
    int type;
    bool null;

    static SqlColumn at(sqlite3_stmt* stmt, int index);
    bool isNull() const { return null; }
    SqlValue value() const;
};

// A failure reported by SQLite, with its own message.
class SqlError : public std::runtime_error {
public:
    SqlError(int code, const QString& message) : std::runtime_error(message.toStdString()), _code(code) {}
    // SQLite's extended result code.
    int code() const { return _code; }

private:
    int _code;
};

// One open database file. Prepared statements are kept per SQL text and reused.
class SqlConnection {
public:
    explicit SqlConnection(const QString& path); // throws SqlError
    ~SqlConnection();
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    // Statements without parameters (BEGIN, COMMIT, PRAGMA ...).
    void exec(const char* sql);
    // Runs one statement to its end; returns the number of rows it changed.
    int run(const QString& sql, const SqlParams& params = {});
    std::vector<SqlRow> query(const QString& sql, const SqlParams& params = {});
    // Runs a query without collecting it: `start` gets the result's column names, then `row` is
    // called while the statement stands on each result row (read it with column()).
    void forEachRow(const QString& sql, const SqlParams& params, const std::function<void(const QStringList&)>& start,
                    const std::function<void(sqlite3_stmt*)>& row);
    // The value of column `i` of the row the statement stands on.
    static SqlValue column(sqlite3_stmt* stmt, int i);
    qint64 lastInsertRowId() const;

    // The prepared statement of `sql`, ready to bind (reset, no bindings).
    sqlite3_stmt* prepared(const QString& sql);
    // The same for a statement the typed layer builds from a table, a kind of write and a set of
    // columns: `sql` is only called the first time, so bulk writes skip building the text.
    sqlite3_stmt* preparedShape(const void* table, int kind, quint64 columns, const std::function<QString()>& sql);
    // Binds with `binder`, steps to the end and resets; returns the number of rows changed.
    int bindAndFinish(sqlite3_stmt* stmt, const std::function<void()>& binder);
    static void bind(sqlite3_stmt* stmt, int index, const SqlValue& value);

    // Names of the tables that rows were written to since the last call.
    QStringList takeChangedTables();

    sqlite3* handle() const { return _db; }
    [[noreturn]] void fail() const;

private:
    static void onUpdate(void* self, int op, const char* database, const char* table, qint64 rowid);

    sqlite3* _db = nullptr;
    struct Shape {
        const void* table;
        int kind;
        quint64 columns;
        bool operator==(const Shape&) const = default;
    };
    friend size_t qHash(const Shape& s, size_t seed) { return qHashMulti(seed, s.table, s.kind, s.columns); }

    QHash<QString, sqlite3_stmt*> _statements;
    QHash<Shape, sqlite3_stmt*> _shapes;
    QList<QByteArray> _changed;
};
