// Row readers, companions' column values, equality, hash and text forms.

#include "offline/offline_fixture.h"

#include "core/offline/rows.h"

#include <QTest>

namespace {

// Names and values are matched by position, so both lists must have the same length and order.
SqlRow rowOf(const QStringList& names, std::vector<SqlValue> values)
{
    return SqlRow(std::make_shared<QStringList>(names), std::move(values));
}

// The order must match clienteValues(). Tests also address columns by index: 1 is nombre and 8 is
// porcentaje_descuento.
const QStringList kClienteColumns = {"id",    "nombre", "dni_cuit",             "condicion_iva",           "direccion",
                                     "telefono", "email", "zona", "porcentaje_descuento", "activo",
                                     "limite_cuenta_corriente", "version", "pendiente_sync"};

// Returns a new vector on each call, so a test can alter its copy freely. The nulls stand in
// columns that may be null, and the bools activo and pendiente_sync are given as 1 and 0.
std::vector<SqlValue> clienteValues()
{
    return {"k1", "Ana", nullptr, "consumidor_final", nullptr, "011", nullptr, nullptr, 10, 1, nullptr, 3, 0};
}

// Builds the names a joined query would give: prefix "c" and "id" become "c.id".
QStringList prefixed(const QString& prefix, const QStringList& names)
{
    QStringList out;
    for (const auto& n : names)
        out.append(prefix + QLatin1Char('.') + n);
    return out;
}

} // namespace

// Rows are built by hand from names and values, so the readers are tested without opening a
// database.
class TstOfflineRows : public QObject {
    Q_OBJECT

private slots:
    void readsEveryKindOfColumn()
    {
        const auto c = readRow<LocalCliente>(rowOf(kClienteColumns, clienteValues()));
        QCOMPARE(c.id, QStringLiteral("k1"));
        QVERIFY(!c.dniCuit.has_value());
        QCOMPARE(c.telefono, std::optional<QString>(QStringLiteral("011")));
        QCOMPARE(c.porcentajeDescuento, 10);
        QCOMPARE(c.activo, true);
        QCOMPARE(c.pendienteSync, false);
        QCOMPARE(c.version, 3);

        const auto m = readRow<LocalCajaMovimiento>(rowOf({"id", "caja_id", "tipo", "monto", "nota", "ocurrida_en",
                                                          "pendiente_sync"},
                                                         {"m1", "c1", "retiro", 12.9, "", 1700000000, 7}));
        QCOMPARE(m.monto, 12); // a real is cut toward zero
        QCOMPARE(m.ocurridaEn, QDateTime::fromSecsSinceEpoch(1700000000));
        // Checked separately because QDateTime's == compares instants and would also accept a UTC
        // value here.
        QCOMPARE(m.ocurridaEn.timeSpec(), Qt::LocalTime);
        QCOMPARE(m.pendienteSync, true); // anything but 0 is true
    }

    void readFailures_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<SqlValue>("value");
        QTest::addColumn<QString>("message");
        // A null in a required column must be reported with its table and column name, while text
        // that is not a number must be quoted in the message.
        QTest::newRow("nombre nulo") << 1 << SqlValue() << QStringLiteral("local_clientes.nombre");
        QTest::newRow("entero no numérico") << 8 << SqlValue("diez") << QStringLiteral("diez");
    }

    void readFailures()
    {
        QFETCH(int, column);
        QFETCH(SqlValue, value);
        QFETCH(QString, message);
        auto values = clienteValues();
        values[size_t(column)] = value;
        // Caught by hand because the message is examined too, not just the exception type. If
        // nothing is thrown, QFAIL ends the test.
        try {
            readRow<LocalCliente>(rowOf(kClienteColumns, values));
            QFAIL("the read should fail");
        } catch (const SqlError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(message), e.what());
        }
    }

    void missingColumnFailsTheRead()
    {
        // The name and its value are removed together. Dropping only the name would shift each
        // later value to the wrong column, and the read could fail for another reason.
        QStringList names = kClienteColumns;
        names.removeAt(1);
        auto values = clienteValues();
        values.erase(values.begin() + 1);
        QVERIFY_THROWS_EXCEPTION(SqlError, readRow<LocalCliente>(rowOf(names, values)));
    }

    void textIntegerIsParsed()
    {
        auto values = clienteValues();
        // Numeric text in an integer column is accepted and becomes 15, whereas "diez" in the same
        // column fails in readFailures.
        values[8] = SqlValue("15");
        QCOMPARE(readRow<LocalCliente>(rowOf(kClienteColumns, values)).porcentajeDescuento, 15);
    }

    void tablePrefixIsUsed()
    {
        const auto row = rowOf(prefixed(QStringLiteral("c"), kClienteColumns), clienteValues());
        QCOMPARE(readRow<LocalCliente>(row, QStringLiteral("c")).nombre, QStringLiteral("Ana"));
        // Under the bare names there is nothing.
        QVERIFY_THROWS_EXCEPTION(SqlError, readRow<LocalCliente>(row));
    }

    void equalityAndHash()
    {
        // Two separate reads, so equality and hash have to come from the field values.
        const auto a = readRow<LocalCliente>(rowOf(kClienteColumns, clienteValues()));
        const auto b = readRow<LocalCliente>(rowOf(kClienteColumns, clienteValues()));
        QVERIFY(a == b);
        QCOMPARE(qHash(a), qHash(b));
        auto c = b;
        c.dniCuit = QStringLiteral("20-1-3"); // a value against a null
        QVERIFY(!(a == c));
        auto d = b;
        d.activo = false;
        QVERIFY(!(a == d));

        // Date-times: the same instant in UTC is another value than in local time.
        LocalCajaMovimiento m1{"m1", "c1", "ingreso", 1, "", QDateTime::fromSecsSinceEpoch(10), false};
        // Both hold the same instant, which QDateTime's own == calls equal. The row's comparison
        // must therefore look at the time spec as well.
        auto m2 = m1;
        m2.ocurridaEn = m1.ocurridaEn.toUTC();
        QVERIFY(!(m1 == m2));
    }

    void companionColumns()
    {
        // insert() sets just the two values it is given. The other slots stay absent and yield no
        // column, leaving them to the table's defaults.
        const auto nuevo = LocalClientesCompanion::insert("k1", "Ana");
        const auto cols = toColumns(nuevo);
        QCOMPARE(cols.size(), size_t(2));
        QCOMPARE(QString::fromUtf8(cols[0].name), QStringLiteral("id"));
        QCOMPARE(QString::fromUtf8(cols[1].name), QStringLiteral("nombre"));

        // A present null is a column; an absent slot is not. rowid is never written.
        const auto conNulo = LocalClientesCompanion{.limiteCuentaCorriente = std::nullopt, .rowid = 9};
        const auto nulos = toColumns(conNulo);
        // Two slots are set but a single column comes out: the null limit counts and rowid is left
        // out.
        QCOMPARE(nulos.size(), size_t(1));
        QCOMPARE(QString::fromUtf8(nulos[0].name), QStringLiteral("limite_cuenta_corriente"));
        QVERIFY(nulos[0].value.isNull());

        // Bools and date-times are encoded for storage.
        const QDateTime t = QDateTime::fromMSecsSinceEpoch(1700000000999);
        // 1700000000999 ms is stored as 1700000000 s, the 999 ms being cut and not rounded up, and
        // true is stored as 1.
        const auto caja = toColumns(LocalCajasCompanion{.ocurridaEn = t, .pendienteSync = true});
        QCOMPARE(caja[0].value, SqlValue(1700000000));
        QCOMPARE(caja[1].value, SqlValue(1));
    }

    void companionEqualityAndText()
    {
        // Optional slots passed through the last argument must give the same companion as naming
        // all the fields directly.
        const auto a = LocalClientesCompanion::insert("k1", "Ana", {.zona = std::nullopt});
        const auto b = LocalClientesCompanion{.id = "k1", .nombre = "Ana", .zona = std::nullopt};
        QVERIFY(a == b);
        QCOMPARE(qHash(a), qHash(b));
        // A zona set to null differs from one never set: the first would write a null, the second
        // would not touch the column.
        QVERIFY(!(a == LocalClientesCompanion::insert("k1", "Ana")));

        QCOMPARE(toText(SyncMetaCompanion{.clave = "last_pull_at"}),
                 QStringLiteral("SyncMetaCompanion(clave: Value(last_pull_at), valor: Value.absent(), rowid: Value.absent())"));
        QCOMPARE(toText(SyncMetaData{"last_pull_at", "x"}), QStringLiteral("SyncMetaData(clave: last_pull_at, valor: x)"));
        const auto map = toMap(readRow<LocalCliente>(rowOf(kClienteColumns, clienteValues())));
        // Map keys are the field names, porcentajeDescuento, and not the column names such as
        // porcentaje_descuento.
        QCOMPARE(map.value(QStringLiteral("porcentajeDescuento")).toLongLong(), 10);
        QVERIFY(map.value(QStringLiteral("dniCuit")).isNull());
    }
};

QTEST_MAIN(TstOfflineRows)
#include "tst_offline_rows.moc"
