#pragma once

// Table descriptors and the generic row machinery. Each table is described once (TableOf<Row>
// in rows.h): its columns with SQL name, field name, row field and companion slot. From that one
// list come the creation statement, the integrity check, the row reader, the companion's
// column values, and the equality, hash and text forms of rows and companions.

#include "core/offline/sql.h"
#include "core/offline/value.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <stdexcept>
#include <tuple>
#include <vector>

class AppDatabase;

enum class ColumnKind { text, integer, boolean, dateTime };

struct ColumnDef {
    QString name;       // SQL name
    QString field;      // lower camel case, used by getters and messages
    ColumnKind kind;
    bool nullable;
    QString defaultSql; // empty: no default
    bool autoIncrement = false;

    QString sqlType() const { return kind == ColumnKind::text ? QStringLiteral("TEXT") : QStringLiteral("INTEGER"); }
    QString constraint() const;
    QString definition() const;
    // Must be present in a partial row that is inserted.
    bool required() const { return !nullable && defaultSql.isEmpty() && !autoIncrement; }
};

// One present column of a partial row: its position in the table and the value to write.
struct ColumnValue {
    int index;
    const char* name;
    SqlValue value;
    bool operator==(const ColumnValue& o) const { return index == o.index && value == o.value; }
};
using Columns = std::vector<ColumnValue>;

struct IntegrityFailure {
    QString field;
    QString reason;
    bool operator==(const IntegrityFailure&) const = default;
};

// A partial row refused before any SQL ran.
class InvalidDataError : public std::runtime_error {
public:
    InvalidDataError(const QString& companionText, std::vector<IntegrityFailure> failures);
    const std::vector<IntegrityFailure>& failures() const { return _failures; }

private:
    std::vector<IntegrityFailure> _failures;
};

class TableDescriptor {
public:
    TableDescriptor(QString name, std::vector<ColumnDef> columns, QString key);

    const QString& tableName() const { return _name; }
    const QString& entityName() const { return _name; }
    // The alias when built with one, else the table name.
    const QString& aliasedName() const { return _alias.isEmpty() ? _name : _alias; }
    const std::vector<ColumnDef>& columns() const { return _columns; }
    // The column object of a field name (`codigoBarras`), or nullptr.
    const ColumnDef* column(QStringView field) const;
    // The key column's SQL name.
    const QString& primaryKey() const { return _key; }
    AppDatabase* database() const { return _database; }

    // The same table over `database` under another name ("excluded" in an upsert).
    TableDescriptor aliased(const QString& alias, AppDatabase* database = nullptr) const;
    TableDescriptor boundTo(AppDatabase* database) const { return aliased(_alias, database); }

    QString createStatement() const;
    // Failures of a partial row (columns in column order), in column order; empty when it may be written.
    std::vector<IntegrityFailure> integrityFailures(const Columns& columns, bool inserting) const;

    bool operator==(const TableDescriptor& o) const { return _name == o._name && aliasedName() == o.aliasedName(); }

private:
    QString _name;
    QString _alias;
    std::vector<ColumnDef> _columns;
    QString _key;
    AppDatabase* _database = nullptr;
};

size_t qHash(const TableDescriptor& t, size_t seed = 0);

// The current-time default, computed by SQLite at insert.
inline constexpr const char* kNowDefault = "(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))";

// ---- description of one column, tying SQL to the row field and the companion slot ----------------

struct NoCompanion {};

template <class Row, class Comp, class T>
struct Col {
    const char* name;
    const char* field;
    T Row::*row;
    Value<T> Comp::*slot;
    const char* defaultSql;
    bool autoIncrement;
};

template <class Row, class Comp, class T>
constexpr Col<Row, Comp, T> col(const char* name, const char* field, T Row::*row, Value<T> Comp::*slot,
                                const char* defaultSql = nullptr)
{
    return {name, field, row, slot, defaultSql, false};
}
// A table that nothing writes: no companion slot.
template <class Row, class T>
constexpr Col<Row, NoCompanion, T> col(const char* name, const char* field, T Row::*row, std::nullptr_t,
                                       const char* defaultSql = nullptr)
{
    return {name, field, row, nullptr, defaultSql, false};
}
template <class Row, class Comp>
constexpr Col<Row, Comp, qint64> autoIncrementKey(const char* name, const char* field, qint64 Row::*row,
                                                  Value<qint64> Comp::*slot)
{
    return {name, field, row, slot, nullptr, true};
}

// Specialised per row class in rows.h: rowClass, companionClass, name, key, columns.
template <class Row>
struct TableOf;

template <class R>
concept RowClass = requires { TableOf<R>::columns; };
template <class C>
concept CompanionClass = RowClass<typename C::Row> && !std::is_same_v<C, NoCompanion>;

namespace rows {

template <class T>
constexpr ColumnKind kindOf()
{
    if constexpr (std::is_same_v<T, QString>)
        return ColumnKind::text;
    else if constexpr (std::is_same_v<T, bool>)
        return ColumnKind::boolean;
    else if constexpr (std::is_same_v<T, QDateTime>)
        return ColumnKind::dateTime;
    else
        return ColumnKind::integer;
}

template <class T>
struct Nullable {
    using Base = T;
    static constexpr bool value = false;
};
template <class T>
struct Nullable<std::optional<T>> {
    using Base = T;
    static constexpr bool value = true;
};

// Conversions of a non-null SQL value into a field; throw on a text that is no integer.
void read(const SqlValue& v, QString& out);
void read(SqlValue&& v, QString& out);
void read(const SqlValue& v, qint64& out);
// Straight from a statement when the column holds the field's own kind, else as an SqlValue.
void read(const SqlColumn& c, QString& out);
void read(const SqlColumn& c, qint64& out);
// Booleans and date-times are stored as integers.
template <class Source>
void read(const Source& v, bool& out)
{
    qint64 i = 0;
    read(v, i);
    out = i != 0;
}
template <class Source>
void read(const Source& v, QDateTime& out)
{
    qint64 seconds = 0;
    read(v, seconds);
    out = QDateTime::fromSecsSinceEpoch(seconds);
}
[[noreturn]] void failNull(const QString& table, const char* column);

QString text(const QString& v);
QString text(qint64 v);
QString text(bool v);
QString text(const QDateTime& v);
template <class T>
QString text(const std::optional<T>& v)
{
    return v ? text(*v) : QStringLiteral("null");
}
template <class T>
QString text(const Value<T>& v)
{
    return v.present() ? QStringLiteral("Value(%1)").arg(text(v.value())) : QStringLiteral("Value.absent()");
}

// Equal instants and the same kind (local or UTC).
inline bool same(const QDateTime& a, const QDateTime& b) { return a.timeSpec() == b.timeSpec() && a == b; }
template <class T>
bool same(const T& a, const T& b)
{
    return a == b;
}
template <class T>
bool same(const std::optional<T>& a, const std::optional<T>& b)
{
    return a.has_value() == b.has_value() && (!a || same(*a, *b));
}

template <class Row, class F>
void forEachColumn(F&& f)
{
    std::apply([&](const auto&... c) { (f(c), ...); }, TableOf<Row>::columns);
}

template <class Row>
TableDescriptor makeDescriptor()
{
    std::vector<ColumnDef> defs;
    forEachColumn<Row>([&](const auto& c) {
        using T = std::remove_cvref_t<decltype(std::declval<Row>().*(c.row))>;
        defs.push_back({QString::fromUtf8(c.name), QString::fromUtf8(c.field), kindOf<typename Nullable<T>::Base>(),
                        Nullable<T>::value, c.defaultSql ? QString::fromUtf8(c.defaultSql) : QString(),
                        c.autoIncrement});
    });
    return TableDescriptor(QString::fromUtf8(TableOf<Row>::name), std::move(defs),
                           QString::fromUtf8(TableOf<Row>::key));
}

} // namespace rows

// The descriptor of a table, built once per process.
template <RowClass Row>
const TableDescriptor& descriptorOf()
{
    static const TableDescriptor d = rows::makeDescriptor<Row>();
    return d;
}

// Where each column of Row sits in result rows with these column names, looked up under
// `tablePrefix` + "." when a prefix is given; -1 for a missing column.
template <RowClass Row>
std::vector<qsizetype> columnPositions(const QStringList& names, const QString& tablePrefix = {})
{
    std::vector<qsizetype> positions;
    const QString prefix = tablePrefix.isEmpty() ? QString() : tablePrefix + QLatin1Char('.');
    rows::forEachColumn<Row>([&](const auto& c) {
        positions.push_back(prefix.isEmpty() ? names.indexOf(QLatin1StringView(c.name))
                                             : names.indexOf(QStringView(prefix + QLatin1StringView(c.name))));
    });
    return positions;
}

namespace rows {
// Fills a Row from the values at `positions`; `valueAt(position)` gives the value there, a
// reference or a temporary (whose text is then moved into the field).
template <RowClass Row, class ValueAt>
Row readWith(const std::vector<qsizetype>& positions, ValueAt&& valueAt)
{
    Row row{};
    size_t index = 0;
    forEachColumn<Row>([&](const auto& c) {
        using T = std::remove_cvref_t<decltype(row.*(c.row))>;
        const qsizetype at = positions[index++];
        const auto missing = [&] {
            if constexpr (!Nullable<T>::value)
                failNull(QString::fromUtf8(TableOf<Row>::name), c.name);
        };
        if (at < 0)
            return missing();
        decltype(auto) v = valueAt(at);
        if (v.isNull())
            return missing();
        if constexpr (Nullable<T>::value) {
            typename Nullable<T>::Base value{};
            read(std::forward<decltype(v)>(v), value);
            row.*(c.row) = std::move(value);
        } else {
            read(std::forward<decltype(v)>(v), row.*(c.row));
        }
    });
    return row;
}
} // namespace rows

// The row reader, given the positions of its columns (columnPositions, once per result).
// Throws when a non-nullable column is NULL or missing.
template <RowClass Row>
Row readRow(const SqlRow& data, const std::vector<qsizetype>& positions)
{
    return rows::readWith<Row>(positions, [&data](qsizetype at) -> const SqlValue& { return data.values()[size_t(at)]; });
}

// The same straight from a statement standing on a result row (SqlConnection::forEachRow).
template <RowClass Row>
Row readRow(sqlite3_stmt* stmt, const std::vector<qsizetype>& positions)
{
    return rows::readWith<Row>(positions, [stmt](qsizetype at) { return SqlColumn::at(stmt, int(at)); });
}

// The same for one result row.
template <RowClass Row>
Row readRow(const SqlRow& data, const QString& tablePrefix = {})
{
    return readRow<Row>(data, columnPositions<Row>(data.names(), tablePrefix));
}

// The values a statement writes: the present slots in column order (a present null included).
template <CompanionClass Comp>
Columns toColumns(const Comp& comp)
{
    Columns out;
    out.reserve(std::tuple_size_v<std::remove_cvref_t<decltype(TableOf<typename Comp::Row>::columns)>>);
    int index = 0;
    rows::forEachColumn<typename Comp::Row>([&](const auto& c) {
        const auto& slot = comp.*(c.slot);
        if (slot.present())
            out.push_back({index, c.name, SqlValue(slot.value())});
        ++index;
    });
    return out;
}

template <RowClass Row>
QString toText(const Row& row)
{
    QStringList parts;
    rows::forEachColumn<Row>([&](const auto& c) {
        parts.append(QString::fromUtf8(c.field) + QStringLiteral(": ") + rows::text(row.*(c.row)));
    });
    return QString::fromUtf8(TableOf<Row>::rowClass) + QLatin1Char('(') + parts.join(QStringLiteral(", ")) +
           QLatin1Char(')');
}

template <CompanionClass Comp>
QString toText(const Comp& comp)
{
    QStringList parts;
    rows::forEachColumn<typename Comp::Row>([&](const auto& c) {
        parts.append(QString::fromUtf8(c.field) + QStringLiteral(": ") + rows::text(comp.*(c.slot)));
    });
    if constexpr (requires { comp.rowid; })
        parts.append(QStringLiteral("rowid: ") + rows::text(comp.rowid));
    return QString::fromUtf8(TableOf<typename Comp::Row>::companionClass) + QLatin1Char('(') +
           parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The map form of a row, keyed by field name.
template <RowClass Row>
QVariantMap toMap(const Row& row)
{
    QVariantMap map;
    rows::forEachColumn<Row>([&](const auto& c) {
        const auto& v = row.*(c.row);
        using T = std::remove_cvref_t<decltype(v)>;
        if constexpr (rows::Nullable<T>::value)
            map.insert(QString::fromUtf8(c.field), v ? QVariant::fromValue(*v) : QVariant());
        else
            map.insert(QString::fromUtf8(c.field), QVariant::fromValue(v));
    });
    return map;
}

template <RowClass Row>
bool operator==(const Row& a, const Row& b)
{
    bool equal = true;
    rows::forEachColumn<Row>([&](const auto& c) { equal = equal && rows::same(a.*(c.row), b.*(c.row)); });
    return equal;
}

template <RowClass Row>
size_t qHash(const Row& row, size_t seed = 0)
{
    rows::forEachColumn<Row>([&](const auto& c) {
        const auto& v = row.*(c.row);
        using T = std::remove_cvref_t<decltype(v)>;
        if constexpr (rows::Nullable<T>::value)
            seed = v ? qHashMulti(seed, true, *v) : qHashMulti(seed, false);
        else
            seed = qHashMulti(seed, v);
    });
    return seed;
}

template <CompanionClass Comp>
bool operator==(const Comp& a, const Comp& b)
{
    return toColumns(a) == toColumns(b);
}

template <CompanionClass Comp>
size_t qHash(const Comp& comp, size_t seed = 0)
{
    for (const auto& c : toColumns(comp))
        seed = qHashMulti(seed, c.index, c.value);
    return seed;
}
