// The local database: schema, versions and migration, opening, integrity check, statements.

#include "offline/offline_fixture.h"

#include "core/offline/app_database.h"
#include "providers/offline_providers.h"

#include <QDir>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {

// The statements as SQLite keeps them: without "IF NOT EXISTS" and without the final ";".
const QStringList kStoredSchema = {
    R"(CREATE TABLE "local_articulos" ("id" TEXT NOT NULL, "codigo_barras" TEXT NULL, "codigo_interno" TEXT NULL, "descripcion" TEXT NOT NULL, "marca" TEXT NULL, "rubro" TEXT NULL, "imagen_url" TEXT NULL, "precio_costo" INTEGER NOT NULL, "precio_venta" INTEGER NOT NULL, "precio_promocional" INTEGER NULL, "promocion_desde" INTEGER NULL, "promocion_hasta" INTEGER NULL, "activo" INTEGER NOT NULL DEFAULT 1 CHECK ("activo" IN (0, 1)), "stock_actual" INTEGER NULL, "version" INTEGER NOT NULL DEFAULT 1, "pendiente_sync" INTEGER NOT NULL DEFAULT 0 CHECK ("pendiente_sync" IN (0, 1)), PRIMARY KEY ("id")))",
    R"(CREATE TABLE "local_clientes" ("id" TEXT NOT NULL, "nombre" TEXT NOT NULL, "dni_cuit" TEXT NULL, "condicion_iva" TEXT NOT NULL DEFAULT 'consumidor_final', "direccion" TEXT NULL, "telefono" TEXT NULL, "email" TEXT NULL, "zona" TEXT NULL, "porcentaje_descuento" INTEGER NOT NULL DEFAULT 0, "activo" INTEGER NOT NULL DEFAULT 1 CHECK ("activo" IN (0, 1)), "limite_cuenta_corriente" INTEGER NULL, "version" INTEGER NOT NULL DEFAULT 1, "pendiente_sync" INTEGER NOT NULL DEFAULT 0 CHECK ("pendiente_sync" IN (0, 1)), PRIMARY KEY ("id")))",
    R"(CREATE TABLE "local_cajas" ("id" TEXT NOT NULL, "monto_inicial" INTEGER NOT NULL, "monto_final_declarado" INTEGER NULL, "monto_final_calculado" INTEGER NULL, "diferencia" INTEGER NULL, "estado" TEXT NOT NULL, "device_id" TEXT NOT NULL, "nombre_dispositivo" TEXT NULL, "ocurrida_en" INTEGER NOT NULL, "cerrada_en" INTEGER NULL, "pendiente_sync" INTEGER NOT NULL DEFAULT 0 CHECK ("pendiente_sync" IN (0, 1)), PRIMARY KEY ("id")))",
    R"(CREATE TABLE "local_caja_movimientos" ("id" TEXT NOT NULL, "caja_id" TEXT NOT NULL, "tipo" TEXT NOT NULL, "monto" INTEGER NOT NULL, "nota" TEXT NOT NULL, "ocurrida_en" INTEGER NOT NULL, "pendiente_sync" INTEGER NOT NULL DEFAULT 0 CHECK ("pendiente_sync" IN (0, 1)), PRIMARY KEY ("id")))",
    R"(CREATE TABLE "local_ventas" ("id" TEXT NOT NULL, "numero" INTEGER NULL, "cliente_id" TEXT NULL, "forma_pago" TEXT NOT NULL, "tipo_comprobante" TEXT NOT NULL, "subtotal" INTEGER NOT NULL, "descuento" INTEGER NOT NULL, "total" INTEGER NOT NULL, "device_id" TEXT NULL, "ocurrida_en" INTEGER NOT NULL, "pendiente_sync" INTEGER NOT NULL DEFAULT 0 CHECK ("pendiente_sync" IN (0, 1)), PRIMARY KEY ("id")))",
    R"(CREATE TABLE "local_venta_items" ("id" TEXT NOT NULL, "venta_id" TEXT NOT NULL, "articulo_id" TEXT NOT NULL, "cantidad" INTEGER NOT NULL, "precio_unitario" INTEGER NOT NULL, "subtotal" INTEGER NOT NULL, PRIMARY KEY ("id")))",
    R"(CREATE TABLE "sync_queue_items" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "tabla" TEXT NOT NULL, "entidad_id" TEXT NOT NULL, "payload" TEXT NOT NULL, "creado_en" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), "intentos" INTEGER NOT NULL DEFAULT 0))",
    R"(CREATE TABLE "operaciones_pendientes" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "tipo_operacion" TEXT NOT NULL, "entidad_local_id" TEXT NOT NULL, "payload" TEXT NOT NULL, "ocurrida_en" INTEGER NOT NULL, "creada_en" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), "intentos" INTEGER NOT NULL DEFAULT 0, "ultimo_error" TEXT NULL, "estado" TEXT NOT NULL DEFAULT 'pendiente'))",
    R"(CREATE TABLE "sync_meta" ("clave" TEXT NOT NULL, "valor" TEXT NOT NULL, PRIMARY KEY ("clave")))",
    R"(CREATE TABLE "intentos_de_venta" ("id" TEXT NOT NULL, "cuerpo" TEXT NOT NULL, "carrito" TEXT NOT NULL, "forma_pago" TEXT NOT NULL, "referencia_point" TEXT NULL, "estado" TEXT NOT NULL DEFAULT 'enviada', "ocurrida_en" INTEGER NOT NULL, PRIMARY KEY ("id")))",
};

// In the order of creation, the same as kStoredSchema. The comparisons below depend on that order,
// so a new table has to go in the same place in both lists.
const QStringList kAllTables = {"local_articulos",        "local_clientes", "local_cajas",
                                "local_caja_movimientos", "local_ventas",   "local_venta_items",
                                "sync_queue_items",       "operaciones_pendientes", "sync_meta",
                                "intentos_de_venta"};

// Tables come back in the order they were created. sqlite_sequence is left out because SQLite
// makes it by itself for the AUTOINCREMENT columns.
QStringList storedSchema(const QString& path)
{
    SqlConnection c(path);
    QStringList sql;
    for (const auto& r : c.query(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name <> "
                                                "'sqlite_sequence' ORDER BY rowid")))
        sql.append(r.values().front().toString());
    return sql;
}

// Read with a connection of its own, so it shows what is in the file and not what the open
// database believes.
qint64 userVersion(const QString& path)
{
    return std::get<qint64>(scalar(path, QStringLiteral("PRAGMA user_version;")).data);
}

// A version-1 file: the three tables of that version, as the old build created them, with rows.
void writeVersion1File(const QString& path, const QStringList& extraStatements = {})
{
    SqlConnection c(path);
    // Positions 0, 6 and 8 of the list are local_articulos, sync_queue_items and sync_meta.
    // Putting a table before them in kStoredSchema would change what this file contains.
    c.exec(kStoredSchema[0].toUtf8().constData());
    c.exec(kStoredSchema[6].toUtf8().constData());
    c.exec(kStoredSchema[8].toUtf8().constData());
    // These run before the rows and the version, so they become part of the old file that the
    // migration finds.
    for (const auto& s : extraStatements)
        c.exec(s.toUtf8().constData());
    c.run(QStringLiteral("INSERT INTO local_articulos (id, descripcion, precio_costo, precio_venta) VALUES (?, ?, ?, ?)"),
          {"a1", "Yerba 1 kg", 150000, 210000});
    c.run(QStringLiteral("INSERT INTO sync_queue_items (tabla, entidad_id, payload) VALUES (?, ?, ?)"),
          {"articulos", "a1", "{}"});
    c.run(QStringLiteral("INSERT INTO sync_meta (clave, valor) VALUES (?, ?)"), {"last_pull_at", "2024-01-01"});
    // Without this the file would keep version 0, which is what SQLite gives a new file, and it
    // would not be opened as one of version 1.
    c.exec("PRAGMA user_version = 1");
}

// Opens the file by running one statement.
void touch(AppDatabase& db)
{
    // The statement reads no table; waiting for it ensures that the opening, with any creation or
    // migration, has finished.
    await(db.run([](Tx& tx) { tx.query(QStringLiteral("SELECT 1")); }));
}

} // namespace

// Each test gives an AppDatabase a temporary folder of its own. Old files are written beforehand
// with a plain SqlConnection, and results are often read back with another one, so that what is
// checked is the file itself. Opening happens with the first statement, which is why several tests
// call touch() before looking.
class TstOfflineDatabase : public QObject {
    Q_OBJECT

private slots:
    void creationStatementsFollowTheRule()
    {
        QTemporaryDir dir;
        AppDatabase db(dir.path());
        QCOMPARE(db.syncMeta().createStatement(),
                 QStringLiteral(R"(CREATE TABLE IF NOT EXISTS "sync_meta" ("clave" TEXT NOT NULL, "valor" TEXT NOT NULL, PRIMARY KEY ("clave"));)"));
        // mid(13) drops "CREATE TABLE ", which is 13 characters with its last space. What remains
        // is put after the form with IF NOT EXISTS, and the semicolon that SQLite does not keep is
        // added back.
        QCOMPARE(db.operacionesPendientes().createStatement(),
                 QStringLiteral("CREATE TABLE IF NOT EXISTS ") + kStoredSchema[7].mid(13) + QLatin1Char(';'));
        // A boolean column is an INTEGER limited to 0 and 1 by its CHECK, so SQLite itself refuses
        // any other number.
        QCOMPARE(db.localArticulos().column(u"activo")->definition(),
                 QStringLiteral(R"("activo" INTEGER NOT NULL DEFAULT 1 CHECK ("activo" IN (0, 1)))"));
    }

    void newFileHasTenTablesAndVersion3()
    {
        QTemporaryDir dir;
        AppDatabase db(dir.path());
        QVERIFY(!QFile::exists(db.path())); // nothing touched before the first statement
        touch(db);
        QCOMPARE(db.path(), dir.filePath(QStringLiteral("app_ordavio.sqlite")));
        QCOMPARE(tableNames(db.path()), kAllTables);
        // Compared as text, so a change in a default, a CHECK or the order of the columns shows up
        // here and not just a missing table.
        QCOMPARE(storedSchema(db.path()), kStoredSchema);
        QCOMPARE(userVersion(db.path()), 3);
        // SQLite's temporary files go to the application's temporary folder.
        const auto tempDir = await(db.run([](Tx& tx) { return tx.query(QStringLiteral("PRAGMA temp_store_directory")); }));
        QCOMPARE(tempDir.front().values().front().toString(),
                 QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::TempLocation)));
        // Write-ahead log, kept in the file; every commit still synced to disk before it returns.
        QCOMPARE(scalar(db.path(), QStringLiteral("PRAGMA journal_mode")), SqlValue("wal"));
        // Unlike the journal mode, this setting belongs to each connection and is not kept in the
        // file, so it has to be asked through the database itself. 2 is the level SQLite calls
        // FULL.
        const auto sync = await(db.run([](Tx& tx) { return tx.query(QStringLiteral("PRAGMA synchronous")); }));
        QCOMPARE(sync.front().values().front(), SqlValue(2));
        // The list the class gives of its tables must match what it creates, in the same order.
        QStringList getters;
        for (const auto& t : db.allTables())
            getters.append(t.tableName());
        QCOMPARE(getters, kAllTables);
    }

    void version1FileIsMigratedWithRowsIntact()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(AppDatabase::fileName());
        writeVersion1File(path);
        AppDatabase db(dir.path());
        // This first select opens the file and so migrates it; the rows read here have already
        // been through the migration.
        const auto articulos = await(db.select<LocalArticulo>());
        QCOMPARE(articulos.size(), size_t(1));
        QCOMPARE(articulos[0].descripcion, QStringLiteral("Yerba 1 kg"));
        QCOMPARE(articulos[0].precioVenta, 210000);
        const auto cola = await(db.select<SyncQueueItem>());
        QCOMPARE(cola.size(), size_t(1));
        QCOMPARE(cola[0].entidadId, QStringLiteral("a1"));
        QCOMPARE(await(db.selectOne<SyncMetaData>(QStringLiteral("clave = ?"), {"last_pull_at"}))->valor,
                 QStringLiteral("2024-01-01"));
        // Closed so that the checks below look at the file after the database has let go of it.
        db.close();
        // The three tables of version 1 stay first because they were not created again; the seven
        // new ones follow in the order of kStoredSchema, which makes ten.
        QCOMPARE(tableNames(path), (QStringList{"local_articulos", "sync_queue_items", "sync_meta", "local_clientes",
                                                "local_cajas", "local_caja_movimientos", "local_ventas",
                                                "local_venta_items", "operaciones_pendientes", "intentos_de_venta"}));
        QCOMPARE(userVersion(path), 3);
    }

    void version1TableThatAlreadyExistsIsLeftAlone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(AppDatabase::fileName());
        // A table with the name of a current one but other columns. The migration creates what is
        // missing by name, so it has to pass over this one.
        const QString odd = QStringLiteral(R"(CREATE TABLE "local_cajas" ("id" TEXT NOT NULL, "vieja" INTEGER))");
        writeVersion1File(path, {odd});
        {
            AppDatabase db(dir.path());
            touch(db);
        }
        // Three tables of version 1, the odd one and the six that were still missing.
        QCOMPARE(tableNames(path).size(), 10);
        // The stored text is the same as before, so the table was neither replaced nor altered.
        QCOMPARE(scalar(path, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"), {"local_cajas"}).toString(), odd);
        QCOMPARE(userVersion(path), 3);
    }

    // A file of version 2 gains the stored sale attempts and keeps its rows.
    void version2FileGainsTheSaleAttempts()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(AppDatabase::fileName());
        {
            SqlConnection c(path);
            // The first nine statements, positions 0 to 8, are the tables of version 2; the tenth,
            // intentos_de_venta, is what the migration has to add.
            for (qsizetype i = 0; i < 9; ++i)
                c.exec(kStoredSchema[i].toUtf8().constData());
            c.run(QStringLiteral("INSERT INTO sync_meta (clave, valor) VALUES (?, ?)"), {"last_pull_at", "2024-01-01"});
            c.exec("PRAGMA user_version = 2");
        }
        {
            AppDatabase db(dir.path());
            QCOMPARE(await(db.selectOne<SyncMetaData>(QStringLiteral("clave = ?"), {"last_pull_at"}))->valor,
                     QStringLiteral("2024-01-01"));
        }
        // The order can match as well because the added table is the last of the list.
        QCOMPARE(storedSchema(path), kStoredSchema);
        QCOMPARE(userVersion(path), 3);
    }

    void version3FileRunsNoCreationStatement()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(AppDatabase::fileName());
        {
            AppDatabase db(dir.path());
            touch(db);
        }
        // The connection is a temporary that closes at the end of this line, before the file is
        // opened again.
        SqlConnection(path).exec("DROP TABLE local_ventas");
        {
            AppDatabase db(dir.path());
            touch(db);
        }
        QVERIFY(!tableNames(path).contains(QStringLiteral("local_ventas")));
        // Ten tables less the dropped one. At version 3 the opening trusts the number and does not
        // look for missing tables, so a new table needs a new version to reach existing files.
        QCOMPARE(tableNames(path).size(), 9);
    }

    void newerVersionIsRewrittenTo3WithoutTouchingTables()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(AppDatabase::fileName());
        {
            SqlConnection c(path);
            c.exec(R"(CREATE TABLE "futura" ("x" INTEGER))");
            c.exec("INSERT INTO futura VALUES (7)");
            // Higher than the version this code writes, as a file left by a later build would be.
            c.exec("PRAGMA user_version = 5");
        }
        {
            AppDatabase db(dir.path());
            touch(db);
        }
        // None of the usual tables is created, so the file holds just its own one even though its
        // number goes down to 3.
        QCOMPARE(tableNames(path), QStringList{QStringLiteral("futura")});
        QCOMPARE(scalar(path, QStringLiteral("SELECT x FROM futura")), SqlValue(7));
        QCOMPARE(userVersion(path), 3);
    }

    void failedOpeningFailsEveryStatement()
    {
        QTemporaryDir dir;
        // A file where the folder should be: the folder cannot be made.
        const QString blocked = dir.filePath(QStringLiteral("ocupado"));
        QFile f(blocked);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // The folder is to be made under a path that is a file. Building the object does not fail;
        // the failure appears with the first statement.
        AppDatabase db(blocked + QStringLiteral("/sub"));
        const auto first = settle(db.select<LocalArticulo>());
        QVERIFY(first.failure<SqlError>().has_value());
        const auto second = settle(db.select<LocalCliente>());
        // The second statement, on another table, gives the same message: the failed opening also
        // answers for the statements that come after it.
        QCOMPARE(second.message(), first.message());

        // Without a folder there is nowhere to open the file, and the message has to say so.
        AppDatabase sinCarpeta{QString()};
        QVERIFY(settle(sinCarpeta.select<LocalArticulo>()).message().contains(QStringLiteral("carpeta")));
    }

    void statementsAfterCloseFail()
    {
        QTemporaryDir dir;
        AppDatabase db(dir.path());
        touch(db);
        // Closing is final for this object: a later statement fails with a message of its own and
        // does not open the file again.
        db.close();
        QVERIFY(db.isClosed());
        QVERIFY(settle(db.select<LocalArticulo>()).message().contains(QStringLiteral("cerrada")));
    }

    void closeRunsWhatIsQueued()
    {
        QTemporaryDir dir;
        // Held by a pointer so that the test decides the moment of destruction.
        auto db = std::make_unique<AppDatabase>(dir.path());
        // The unfinished tasks are kept here, so they are not destroyed along with the database;
        // their results are never awaited.
        std::vector<QCoro::Task<qint64>> pending;
        // The keys go from "0" to "19", all different, so no insert can fail by repeating one and
        // the count must be exactly 20.
        for (int i = 0; i < 20; ++i)
            pending.push_back(db->insert(SyncMetaCompanion::insert(QString::number(i), QStringLiteral("v"))));
        db.reset(); // closes at once, before any result was awaited
        // Read as soon as reset() returns, with no wait in between: by then the destructor has
        // written the whole queue.
        QCOMPARE(scalar(dir.filePath(AppDatabase::fileName()), QStringLiteral("SELECT COUNT(*) FROM sync_meta")),
                 SqlValue(20));
    }

    void integrityCheck_data()
    {
        QTest::addColumn<int>("caso");
        QTest::addColumn<bool>("inserting");
        QTest::addColumn<QStringList>("expected"); // field: reason

        const QString falta = QStringLiteral("falta un valor obligatorio");
        // The failures are expected in the order of the columns, which is how the row of the table
        // is declared.
        QTest::newRow("venta sin total ni ocurridaEn") << 0 << true
                                                       << QStringList{"total: " + falta, "ocurridaEn: " + falta};
        // The same columns as the next row, with only the inserting flag changed. An update leaves
        // out what it does not touch, so a missing value is an error just for an insert.
        QTest::newRow("update con solo pendienteSync") << 1 << false << QStringList{};
        // Seven columns are required. numero, cliente_id and device_id accept null and
        // pendiente_sync has a default, so they are not reported.
        QTest::newRow("insert con solo pendienteSync")
            << 1 << true
            << QStringList{"id: " + falta,       "formaPago: " + falta, "tipoComprobante: " + falta,
                           "subtotal: " + falta, "descuento: " + falta, "total: " + falta, "ocurridaEn: " + falta};
        QTest::newRow("null en columna nullable") << 2 << true << QStringList{};
        // A null that is present is refused even in an update, where a missing value would be
        // accepted.
        QTest::newRow("null en columna no nullable") << 3 << false << QStringList{"total: no puede ser nulo"};
    }

    void integrityCheck()
    {
        QFETCH(int, caso);
        QFETCH(bool, inserting);
        QFETCH(QStringList, expected);
        const auto ahora = QDateTime::currentDateTime();
        Columns columns;
        switch (caso) {
        case 0:
            // The slots not named here, among them total and ocurridaEn, stay absent; that is not
            // the same as holding a null.
            columns = toColumns(LocalVentasCompanion{.id = "v1", .formaPago = "efectivo", .tipoComprobante = "X",
                                                     .subtotal = 100, .descuento = 0});
            break;
        case 1:
            columns = toColumns(LocalVentasCompanion{.pendienteSync = false});
            break;
        case 2:
            // clienteId is given as a null on purpose: the slot is present, and its column accepts
            // it.
            columns = toColumns(LocalVentasCompanion::insert("v1", "efectivo", "X", 100, 0, 100, ahora,
                                                             {.clienteId = std::nullopt}));
            break;
        default:
            // Built by hand to put a null in total. 7 is the position of that column in
            // local_ventas, counting from 0.
            columns = {{7, "total", SqlValue()}};
        }
        QStringList actual;
        for (const auto& f : descriptorOf<LocalVenta>().integrityFailures(columns, inserting))
            actual.append(f.field + QStringLiteral(": ") + f.reason);
        QCOMPARE(actual, expected);
    }

    void refusedInsertRunsNoSql()
    {
        QTemporaryDir dir;
        AppDatabase db(dir.path());
        // Opens the file first, so that the signals counted below cannot come from the opening.
        touch(db);
        QSignalSpy changed(&db, &AppDatabase::tablesChanged);
        const auto s = settle(db.insert(LocalVentasCompanion{.id = "v1", .formaPago = "efectivo",
                                                             .tipoComprobante = "X", .subtotal = 100, .descuento = 0}));
        const auto error = s.failure<InvalidDataError>();
        QVERIFY(error.has_value());
        // Both missing fields are reported together; the check does not stop at the first.
        QCOMPARE(error->failures().size(), size_t(2));
        QCOMPARE(error->failures()[0].field, QStringLiteral("total"));
        QCOMPARE(error->failures()[1].field, QStringLiteral("ocurridaEn"));
        QVERIFY(s.message().contains(QStringLiteral("LocalVentasCompanion(id: Value(v1)")));
        QCOMPARE(scalar(db.path(), QStringLiteral("SELECT COUNT(*) FROM local_ventas")), SqlValue(0));
        // Delivers any signal still waiting in the event loop. Without it the count of 0 could
        // just mean that a signal had not arrived yet.
        QCoreApplication::processEvents();
        QCOMPARE(changed.count(), 0);
    }

    void absentSlotIsNotWrittenPresentNullIs()
    {
        QTemporaryDir dir;
        AppDatabase db(dir.path());
        const auto abierta = QDateTime::fromSecsSinceEpoch(1700000000);
        const auto cerrada = QDateTime::fromSecsSinceEpoch(1700003600);
        // c1 and c2 start out the same, with a closing time and pending, so any difference at the
        // end comes from the two updates.
        await(db.insert(LocalCajasCompanion::insert("c1", 10000, "cerrada", "dev", abierta,
                                                   {.cerradaEn = cerrada, .pendienteSync = true})));
        await(db.insert(LocalCajasCompanion::insert("c2", 10000, "cerrada", "dev", abierta,
                                                   {.cerradaEn = cerrada, .pendienteSync = true})));

        // Absent cerradaEn: only pendiente_sync changes.
        QCOMPARE(await(db.update(LocalCajasCompanion{.pendienteSync = false}, QStringLiteral("id = ?"), {"c1"})), 1);
        // Present null: written as NULL.
        await(db.update(LocalCajasCompanion{.cerradaEn = std::nullopt}, QStringLiteral("id = ?"), {"c2"}));

        const auto c1 = *await(db.selectOne<LocalCaja>(QStringLiteral("id = ?"), {"c1"}));
        // The closing time, an hour after the opening, is still there because its slot was absent
        // from the update.
        QCOMPARE(c1.cerradaEn, std::optional<QDateTime>(cerrada));
        QCOMPARE(c1.pendienteSync, false);
        QCOMPARE(c1.montoInicial, 10000);
        const auto c2 = *await(db.selectOne<LocalCaja>(QStringLiteral("id = ?"), {"c2"}));
        QVERIFY(!c2.cerradaEn.has_value());
        // The update of c2 wrote just the closing time, so the pending mark it was inserted with
        // remains.
        QCOMPARE(c2.pendienteSync, true);

        // An update with no present slot writes nothing.
        QCOMPARE(await(db.update(LocalCajasCompanion{}, QStringLiteral("id = ?"), {"c1"})), 0);
    }

    void defaultsAndKeys()
    {
        QTemporaryDir dir;
        AppDatabase db(dir.path());
        // Only the two required values are given, so the ones checked below are the defaults of
        // the table.
        await(db.insert(LocalClientesCompanion::insert("k1", "Ana")));
        const auto k = *await(db.selectOne<LocalCliente>(QStringLiteral("id = ?"), {"k1"}));
        QCOMPARE(k.condicionIva, QStringLiteral("consumidor_final"));
        QCOMPARE(k.porcentajeDescuento, 0);
        QCOMPARE(k.activo, true);
        QCOMPARE(k.version, 1);
        QCOMPARE(k.pendienteSync, false);

        // A second plain insert with the same key fails with SQLite's own error.
        const auto dup = settle(db.insert(LocalClientesCompanion::insert("k1", "Otra")));
        QVERIFY(dup.failure<SqlError>().has_value());
        QVERIFY(dup.message().contains(QStringLiteral("UNIQUE constraint failed")));
        // An upsert with the same key updates instead.
        await(db.run([](Tx& tx) { tx.insertOnConflictUpdate(LocalClientesCompanion::insert("k1", "Beatriz", {.zona = "Norte"})); }));
        const auto b = *await(db.selectOne<LocalCliente>(QStringLiteral("id = ?"), {"k1"}));
        QCOMPARE(b.nombre, QStringLiteral("Beatriz"));
        QCOMPARE(b.zona, std::optional<QString>(QStringLiteral("Norte")));
        // With its own update part, only those columns are set on conflict.
        await(db.run([](Tx& tx) {
            tx.insertOnConflictUpdate(SyncMetaCompanion::insert("last_pull_at", "1"));
            // The row exists from the line before, so this insert meets a conflict and the
            // separate update part applies: the value goes from "1" to "3", and the "2" of the
            // insert is not used.
            tx.insertOnConflictUpdate(SyncMetaCompanion::insert("last_pull_at", "2"), SyncMetaCompanion{.valor = "3"});
        }));
        QCOMPARE(await(db.selectOne<SyncMetaData>(QStringLiteral("clave = ?"), {"last_pull_at"}))->valor, QStringLiteral("3"));
    }

    void rawWriteOutsideBooleanRangeFails_data()
    {
        QTest::addColumn<QString>("sql");
        // Each row tries one boolean column, so that neither can lose its CHECK without being
        // noticed.
        QTest::newRow("activo") << QStringLiteral("UPDATE local_articulos SET activo = ?");
        QTest::newRow("pendiente_sync") << QStringLiteral("UPDATE local_articulos SET pendiente_sync = ?");
    }

    void rawWriteOutsideBooleanRangeFails()
    {
        QFETCH(QString, sql);
        QTemporaryDir dir;
        AppDatabase db(dir.path());
        await(db.insert(LocalArticulosCompanion::insert("a1", "Fideos", 100, 200)));
        // Raw SQL does not go through the companions, so the rule has to be kept by SQLite. The 2
        // is outside the 0 and 1 that the CHECK admits.
        const auto s = settle(db.run([sql](Tx& tx) { return tx.execute(sql, {2}); }));
        QVERIFY(s.message().contains(QStringLiteral("CHECK constraint failed")));
        // The failed statement left the row with the default it was inserted with.
        QCOMPARE(await(db.selectOne<LocalArticulo>())->activo, true);
    }

    void dateTimeIsStoredInWholeSeconds()
    {
        QTemporaryDir dir;
        AppDatabase db(dir.path());
        // The 900 milliseconds are there to be lost: a value rounded to the nearest second would
        // come back as 12:00:01.
        const QDateTime mediodia(QDate(2024, 3, 15), QTime(12, 0, 0, 900));
        await(db.insert(LocalCajaMovimientosCompanion::insert("m1", "c1", "ingreso", 500, "", mediodia)));
        QCOMPARE(scalar(db.path(), QStringLiteral("SELECT ocurrida_en FROM local_caja_movimientos")),
                 SqlValue(mediodia.toSecsSinceEpoch()));
        const auto m = *await(db.selectOne<LocalCajaMovimiento>());
        QCOMPARE(m.ocurridaEn, QDateTime(QDate(2024, 3, 15), QTime(12, 0, 0)));
        // Just the seconds are stored, without a zone, so the reading gives the moment back in
        // local time.
        QCOMPARE(m.ocurridaEn.timeSpec(), Qt::LocalTime);
    }

    // A select reads each value by what SQLite stored, which the column's type does not always decide.
    void selectReadsWhatWasStored_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<qint64>("descuento");
        QTest::addColumn<QString>("telefono");
        QTest::addColumn<QString>("failure");
        QTest::newRow("own kinds") << QStringLiteral("porcentaje_descuento = 15, telefono = '555'") << qint64(15)
                                   << QStringLiteral("555") << QString();
        // SQLite keeps 2.7 as a real even in an INTEGER column, since turning it into an integer
        // would lose the fraction. The read cuts it to 2 and does not round it to 3.
        QTest::newRow("real in an integer column") << QStringLiteral("porcentaje_descuento = 2.7") << qint64(2)
                                                   << QString() << QString();
        // A TEXT column turns the number into text when it is stored, so it reads back as "4321".
        QTest::newRow("number in a text column") << QStringLiteral("telefono = 4321") << qint64(0)
                                                 << QStringLiteral("4321") << QString();
        // A blob keeps its kind in a TEXT column; its three bytes of 35 hexadecimal are the
        // characters "555".
        QTest::newRow("blob in a text column") << QStringLiteral("telefono = X'353535'") << qint64(0)
                                               << QStringLiteral("555") << QString();
        // "diez" cannot be turned into a number, so SQLite stores it as text. The read fails
        // instead of giving 0, and the message shows the value.
        QTest::newRow("text in an integer column") << QStringLiteral("porcentaje_descuento = 'diez'") << qint64(0)
                                                   << QString() << QStringLiteral("diez");
    }
    void selectReadsWhatWasStored()
    {
        QFETCH(QString, set);
        QFETCH(qint64, descuento);
        QFETCH(QString, telefono);
        QFETCH(QString, failure);
        QTemporaryDir dir;
        AppDatabase db(dir.path());
        await(db.insert(LocalClientesCompanion::insert("k1", "Ana")));
        // The values are written inside the statement and not bound, so SQLite decides how to
        // store each literal by its own rules.
        await(db.run([set](Tx& tx) { return tx.execute(QStringLiteral("UPDATE local_clientes SET ") + set); }));
        const auto leido = settle(db.select<LocalCliente>());
        // A row of this kind ends here, as there is no record to compare.
        if (!failure.isEmpty()) {
            QVERIFY(leido.error);
            QVERIFY2(leido.message().contains(failure), qPrintable(leido.message()));
            return;
        }
        QVERIFY(leido.value.has_value());
        const auto& filas = *leido.value;
        QCOMPARE(filas.size(), size_t(1));
        QCOMPARE(filas[0].nombre, QStringLiteral("Ana"));
        QCOMPARE(filas[0].porcentajeDescuento, descuento);
        // A null telefono counts as empty, which is what the rows that set no telephone expect.
        QCOMPARE(filas[0].telefono.value_or(QString()), telefono);
    }

    void transactionCommitsAllOrNothing()
    {
        QTemporaryDir dir;
        AppDatabase db(dir.path());
        touch(db);
        QSignalSpy changed(&db, &AppDatabase::tablesChanged);
        const auto ahora = QDateTime::currentDateTime();
        const auto failed = settle(db.transaction([&](Tx& tx) {
            // The body takes ahora by reference, which holds because settle waits for the
            // transaction before the test goes on.
            tx.insert(LocalVentasCompanion::insert("v1", "efectivo", "X", 100, 0, 100, ahora, {.pendienteSync = true}));
            tx.insert(LocalVentaItemsCompanion::insert("i1", "v1", "a1", 1, 100, 100));
            // Thrown after both inserts have run, so the zeros below show that they were undone
            // and not that they were never tried.
            throw std::runtime_error("se cortó a mitad");
        }));
        // The exception of the body reaches the caller with its own text, once the transaction has
        // been undone.
        QCOMPARE(failed.message(), QStringLiteral("se cortó a mitad"));
        QCOMPARE(scalar(db.path(), QStringLiteral("SELECT COUNT(*) FROM local_ventas")), SqlValue(0));
        QCOMPARE(scalar(db.path(), QStringLiteral("SELECT COUNT(*) FROM local_venta_items")), SqlValue(0));

        const qint64 items = await(db.transaction([&](Tx& tx) {
            // The same ids as in the failed attempt: they would repeat a key if anything of it had
            // stayed.
            tx.insert(LocalVentasCompanion::insert("v1", "efectivo", "X", 100, 0, 100, ahora, {.pendienteSync = true}));
            tx.insert(LocalVentaItemsCompanion::insert("i1", "v1", "a1", 1, 100, 100));
            // Counted inside the transaction, before it commits, so it already sees its own
            // insert; the value returned by the body is the result of the whole transaction.
            return tx.count<LocalVentaItem>();
        }));
        QCOMPARE(items, 1);
        // The listener covers both transactions: the one that failed announces nothing, and the
        // other gives one signal for its two tables, not one for each insert.
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toStringList(), (QStringList{"local_ventas", "local_venta_items"}));
    }

    void descriptorsAndAliases()
    {
        QTemporaryDir dir;
        AppDatabase db(dir.path());
        const auto& t = db.localArticulos();
        QCOMPARE(t.aliasedName(), QStringLiteral("local_articulos"));
        QCOMPARE(t.primaryKey(), QStringLiteral("id"));
        QCOMPARE(t.database(), &db);
        // Columns are looked up by the name of the field in the code, and the descriptor gives the
        // name used in the database.
        QCOMPARE(t.column(u"codigoBarras")->name, QStringLiteral("codigo_barras"));
        // "excluded" is the name SQLite gives, inside an upsert, to the row that could not be
        // inserted. The alias changes how the table is called in a statement, not which table it
        // is.
        const auto excluded = t.aliased(QStringLiteral("excluded"));
        QCOMPARE(excluded.aliasedName(), QStringLiteral("excluded"));
        QCOMPARE(excluded.tableName(), QStringLiteral("local_articulos"));
        // The alias takes part in the comparison, so the same table under two names counts as two.
        QVERIFY(!(excluded == t));
        QVERIFY(t.aliased({}) == t);
        // Equal descriptors must have equal hashes, or a hash container would keep them as two
        // entries.
        QCOMPARE(qHash(t.aliased({})), qHash(t));
        QCOMPARE(db.syncQueueItems().columns().front().autoIncrement, true);
    }

    void providerGivesOneDatabaseClosedOnDisposal()
    {
        QTemporaryDir dir;
        const NegocioLocal negocio{dir.filePath(QStringLiteral("negocio"))};
        // Declared outside the block so that the database outlives the container and can be asked
        // about afterwards.
        std::shared_ptr<AppDatabase> db;
        {
            ProviderContainer container;
            // Both values are put in place before the first read, because the database provider
            // takes its folder from them.
            container.overrideWithValue(appDocumentsDirectoryProvider, std::make_shared<QString>(dir.path()));
            container.overrideWithValue(negocioLocalProvider, std::make_shared<std::optional<NegocioLocal>>(negocio));
            db = container.read(appDatabaseProvider);
            // The second read gives the same object; two databases over one file would each have
            // their own queue of statements.
            QCOMPARE(container.read(appDatabaseProvider), db);
            container.dropShopData(); // it follows the session, not the shop providers
            QCOMPARE(container.read(appDatabaseProvider), db);
            QCOMPARE(db->path(), QDir(negocio.carpeta).filePath(QStringLiteral("app_ordavio.sqlite")));
            touch(*db);
            QVERIFY(!db->isClosed());
        }
        // This pointer still holds the database, so its destructor has not run: it was the end of
        // the container that closed it.
        QVERIFY(db->isClosed());
    }
};

QTEST_MAIN(TstOfflineDatabase)
#include "tst_offline_database.moc"
