/*
 * Builds SQL text from column descriptions, checks partial rows against them and converts stored
 * values into row fields. A column's definition includes its constraint, and the table's creation
 * statement joins those definitions, adding a key clause only when no column has declared the key
 * itself. The integrity check walks the same columns, so its failures carry field names. The
 * readers take a direct path when the stored type matches the field and otherwise fall back to a
 * general SqlValue; text that is no integer ends as a SqlError.
 */
#include "core/offline/table.h"

#include <QHashFunctions>

#include <sqlite3.h>

#include <cmath>

QString ColumnDef::constraint() const
{
    // SQLite accepts AUTOINCREMENT only as part of a column's own PRIMARY KEY, so the key is
    // declared here and createStatement leaves out its separate clause.
    if (autoIncrement)
        return QStringLiteral("PRIMARY KEY AUTOINCREMENT");
    // A nullable boolean still accepts NULL: the IN test then yields NULL, which a CHECK lets
    // pass.
    if (kind == ColumnKind::boolean)
        return QStringLiteral("CHECK (%1 IN (0, 1))").arg(sqlQuoted(name));
    return {};
}

QString ColumnDef::definition() const
{
    QString sql = sqlQuoted(name) + QLatin1Char(' ') + sqlType() +
                  (nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL"));
    if (!defaultSql.isEmpty())
        sql += QStringLiteral(" DEFAULT ") + defaultSql;
    const QString check = constraint();
    if (!check.isEmpty())
        sql += QLatin1Char(' ') + check;
    return sql;
}

InvalidDataError::InvalidDataError(const QString& companionText, std::vector<IntegrityFailure> failures)
    : std::runtime_error([&] {
          // The base class is initialised before the member, so the text is built while `failures`
          // still holds its entries.
          QStringList parts;
          for (const auto& f : failures)
              parts.append(f.field + QStringLiteral(": ") + f.reason);
          return QStringLiteral("Datos inválidos en %1: %2.").arg(companionText, parts.join(QStringLiteral("; ")))
              .toStdString();
      }()),
      _failures(std::move(failures))
{
}

TableDescriptor::TableDescriptor(QString name, std::vector<ColumnDef> columns, QString key)
    : _name(std::move(name)), _columns(std::move(columns)), _key(std::move(key))
{
}

const ColumnDef* TableDescriptor::column(QStringView field) const
{
    for (const auto& c : _columns)
        if (c.field == field)
            return &c;
    // A found pointer refers into this descriptor's own list and is valid only as long as the
    // descriptor.
    return nullptr;
}

TableDescriptor TableDescriptor::aliased(const QString& alias, AppDatabase* database) const
{
    TableDescriptor copy = *this;
    copy._alias = alias;
    // A null `database` keeps the current binding instead of clearing it.
    copy._database = database ? database : _database;
    return copy;
}

QString TableDescriptor::createStatement() const
{
    QStringList parts;
    bool keyAutoIncrements = false;
    for (const auto& c : _columns) {
        parts.append(c.definition());
        keyAutoIncrements = keyAutoIncrements || (c.name == _key && c.autoIncrement);
    }
    if (!keyAutoIncrements)
        parts.append(QStringLiteral("PRIMARY KEY (%1)").arg(sqlQuoted(_key)));
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2);").arg(sqlQuoted(_name), parts.join(QStringLiteral(", ")));
}

std::vector<IntegrityFailure> TableDescriptor::integrityFailures(const Columns& columns, bool inserting) const
{
    std::vector<IntegrityFailure> failures;
    // Both lists are in column order: walk them side by side.
    auto given = columns.begin();
    for (int i = 0; i < int(_columns.size()); ++i) {
        const ColumnDef& c = _columns[size_t(i)];
        // With given indexes 0 and 2, column 1 finds the iterator already at 2 and counts as
        // absent; column 2 then matches. An unsorted list would leave the iterator stuck on an
        // index already passed.
        if (given != columns.end() && given->index == i) {
            if (!c.nullable && given->value.isNull())
                failures.push_back({c.field, QStringLiteral("no puede ser nulo")});
            ++given;
        } else if (inserting && c.required()) {
            failures.push_back({c.field, QStringLiteral("falta un valor obligatorio")});
        }
    }
    return failures;
}

size_t qHash(const TableDescriptor& t, size_t seed)
{
    // Uses the same two names that equality compares, so equal descriptors hash alike.
    return qHashMulti(seed, t.aliasedName(), t.tableName());
}

namespace rows {

namespace {
[[noreturn]] void notInteger(const QString& text)
{
    throw SqlError(0, QStringLiteral("Valor no entero en una columna entera: \"%1\"").arg(text));
}
} // namespace

void read(const SqlValue& v, QString& out)
{
    out = v.toString();
}

void read(SqlValue&& v, QString& out)
{
    if (auto* s = std::get_if<QString>(&v.data))
        out = std::move(*s);
    else
        out = v.toString();
}

void read(const SqlValue& v, qint64& out)
{
    if (const auto* i = std::get_if<qint64>(&v.data)) {
        out = *i;
    } else if (const auto* d = std::get_if<double>(&v.data)) {
        // Drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
        out = qint64(std::trunc(*d));
    } else {
        bool ok = false;
        // Nulls must be filtered out earlier, as readWith does. The text "12" is accepted, "12.5"
        // is refused.
        out = std::get<QString>(v.data).toLongLong(&ok);
        if (!ok)
            notInteger(std::get<QString>(v.data));
    }
}

void read(const SqlColumn& c, QString& out)
{
    if (c.type != SQLITE_TEXT)
        return read(c.value(), out);
    // The file holds UTF-8: Qt's decoder is faster than SQLite's conversion to UTF-16.
    out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(c.stmt, c.index)),
                            sqlite3_column_bytes(c.stmt, c.index));
}

void read(const SqlColumn& c, qint64& out)
{
    if (c.type != SQLITE_INTEGER)
        return read(c.value(), out);
    out = sqlite3_column_int64(c.stmt, c.index);
}

void failNull(const QString& table, const char* column)
{
    throw SqlError(0, QStringLiteral("Falta el valor de %1.%2, que no puede ser nulo.")
                          .arg(table, QString::fromUtf8(column)));
}

QString text(const QString& v)
{
    return v;
}

QString text(qint64 v)
{
    return QString::number(v);
}

QString text(bool v)
{
    return v ? QStringLiteral("true") : QStringLiteral("false");
}

QString text(const QDateTime& v)
{
    return v.toString(Qt::ISODateWithMs);
}

} // namespace rows
