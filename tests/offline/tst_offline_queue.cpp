// The pending-operation queue: payloads, ids, the live count, and the order of the worker.

#include "offline/offline_fixture.h"

#include "core/offline/operaciones_pendientes.h"
#include "providers/offline_providers.h"

#include <QTest>
#include <QTimeZone>

namespace {

// 2024-05-01 12:34:56.789 UTC, given in another zone to show the conversion.
QDateTime instante()
{
    // 09:34 at three hours behind UTC is 12:34 UTC, so the payloads below must read 12:34:56.789Z.
    // Writing the wall time unconverted would give 09:34 and fail the comparisons.
    return QDateTime(QDate(2024, 5, 1), QTime(9, 34, 56, 789), QTimeZone(-3 * 3600));
}

// Reads the provider's state afresh on every call, which lets QTRY_COMPARE poll it. While no count
// has arrived the result is -1, so a wait for 0 cannot pass on a missing value.
qint64 countValue(ProviderContainer& c)
{
    return c.read(operacionesPendientesCountProvider)->state().value.value_or(-1);
}

} // namespace

// Tests that store anything open a database in their own QTemporaryDir. Ids therefore start at 1
// in each of them, and no test depends on rows left by another.
class TstOfflineQueue : public QObject {
    Q_OBJECT

private slots:
    // Expected values are whole byte strings, so key order, spacing and number format are all part
    // of what is checked, not just the set of keys.
    void payloads_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QByteArray>("expected");
        const QDateTime t = instante();

        // The form's keys keep the order they were set in, then id and ocurrida_en follow. The
        // nullptr limit must come out as an explicit null, not as a missing key.
        Json formulario = Json::object();
        formulario["nombre"] = "Ana";
        formulario["condicion_iva"] = "consumidor_final";
        formulario["porcentaje_descuento"] = 5;
        formulario["limite_cuenta_corriente"] = nullptr;
        QTest::newRow("crear_cliente")
            << json::dump(payloadConIdentidad(formulario, "k-1", t))
            << QByteArray(R"({"nombre":"Ana","condicion_iva":"consumidor_final","porcentaje_descuento":5,)"
                          R"("limite_cuenta_corriente":null,"id":"k-1","ocurrida_en":"2024-05-01T12:34:56.789Z"})");

        // An id already present keeps its place at the front, and only ocurrida_en is added at the
        // end.
        Json venta = Json::object();
        venta["id"] = "v-dada";
        venta["tipo_comprobante"] = "X";
        venta["forma_pago"] = "efectivo";
        venta["device_id"] = "dev";
        venta["items"] = Json::array({{{"articulo_id", "a1"}, {"cantidad", 2}}});
        QTest::newRow("crear_venta con id dado")
            << json::dump(payloadConIdentidad(venta, "v-dada", t))
            << QByteArray(R"({"id":"v-dada","tipo_comprobante":"X","forma_pago":"efectivo","device_id":"dev",)"
                          R"("items":[{"articulo_id":"a1","cantidad":2}],"ocurrida_en":"2024-05-01T12:34:56.789Z"})");
        // With the id gone from the same sale, the one passed as argument is appended after items,
        // just before ocurrida_en.
        venta.erase("id");
        QTest::newRow("crear_venta sin id")
            << json::dump(payloadConIdentidad(venta, "v-nueva", t))
            << QByteArray(R"({"tipo_comprobante":"X","forma_pago":"efectivo","device_id":"dev",)"
                          R"("items":[{"articulo_id":"a1","cantidad":2}],"id":"v-nueva","ocurrida_en":"2024-05-01T12:34:56.789Z"})");

        QTest::newRow("abrir_caja con nombre")
            << json::dump(payloadAbrirCaja("c-1", 100000, "dev", QStringLiteral("Caja 1"), t))
            << QByteArray(R"({"id":"c-1","monto_inicial":100000,"device_id":"dev","nombre_dispositivo":"Caja 1",)"
                          R"("ocurrida_en":"2024-05-01T12:34:56.789Z"})");
        // A nullopt name drops the nombre_dispositivo key altogether, unlike the null in the form
        // above, which is written out.
        QTest::newRow("abrir_caja sin nombre")
            << json::dump(payloadAbrirCaja("c-1", 100000, "dev", std::nullopt, t))
            << QByteArray(R"({"id":"c-1","monto_inicial":100000,"device_id":"dev","ocurrida_en":"2024-05-01T12:34:56.789Z"})");
        QTest::newRow("registrar_movimiento retiro")
            << json::dump(payloadRegistrarMovimiento("m-1", "retiro", 50000, "cambio", "dev", t))
            << QByteArray(R"({"id":"m-1","tipo":"retiro","monto":50000,"nota":"cambio","device_id":"dev",)"
                          R"("ocurrida_en":"2024-05-01T12:34:56.789Z"})");
        QTest::newRow("cerrar_caja")
            << json::dump(payloadCerrarCaja(250000, "dev", t))
            << QByteArray(R"({"monto_final_declarado":250000,"device_id":"dev","ocurrida_en":"2024-05-01T12:34:56.789Z"})");
        // Zero milliseconds still take three digits: the epoch is written 00:00:00.000Z, never
        // shortened to 00:00:00Z.
        QTest::newRow("milisegundos en cero")
            << json::dump(payloadCerrarCaja(1, "dev", QDateTime::fromSecsSinceEpoch(0, Qt::UTC)))
            << QByteArray(R"({"monto_final_declarado":1,"device_id":"dev","ocurrida_en":"1970-01-01T00:00:00.000Z"})");
    }

    void payloads()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QByteArray, expected);
        QCOMPARE(payload, expected);
    }

    void typesAndRoutes()
    {
        QCOMPARE(rutaDeOperacion(TipoOperacion::crearCliente), QStringLiteral("/clientes"));
        QCOMPARE(rutaDeOperacion(TipoOperacion::crearVenta), QStringLiteral("/ventas"));
        QCOMPARE(rutaDeOperacion(TipoOperacion::abrirCaja), QStringLiteral("/caja/abrir"));
        QCOMPARE(rutaDeOperacion(TipoOperacion::registrarMovimiento), QStringLiteral("/caja/movimiento"));
        QCOMPARE(rutaDeOperacion(TipoOperacion::cerrarCaja), QStringLiteral("/caja/cerrar"));
        // An unknown type gives an empty route. QCOMPARE treats null and empty QStrings as equal,
        // so either one passes.
        QCOMPARE(rutaDeOperacion(QStringLiteral("otra")), QString());
    }

    // Only type, entity id, time and payload are passed in. The id, creadaEn, intentos,
    // ultimoError and estado checked below are filled in by the insert.
    void enqueuedRowTakesItsDefaults()
    {
        QTemporaryDir dir;
        AppDatabase db(dir.path());
        // Taken in whole seconds, like the stored time. A millisecond clock could read later than
        // a creadaEn cut down to the same second.
        const qint64 antes = QDateTime::currentSecsSinceEpoch();
        await(encolarOperacion(db, TipoOperacion::cerrarCaja, "c-9", instante(), payloadCerrarCaja(5, "dev", instante())));
        const auto op = *await(db.selectOne<OperacionesPendiente>());
        QCOMPARE(op.id, 1);
        QCOMPARE(op.tipoOperacion, QStringLiteral("cerrar_caja"));
        QCOMPARE(op.entidadLocalId, QStringLiteral("c-9"));
        QCOMPARE(op.payload, QStringLiteral(R"({"monto_final_declarado":5,"device_id":"dev","ocurrida_en":"2024-05-01T12:34:56.789Z"})"));
        // Compared by seconds because the column drops the .789. The payload text checked above is
        // where the milliseconds survive.
        QCOMPARE(op.ocurridaEn.toSecsSinceEpoch(), instante().toSecsSinceEpoch());
        QVERIFY(op.creadaEn.toSecsSinceEpoch() >= antes && op.creadaEn.toSecsSinceEpoch() <= QDateTime::currentSecsSinceEpoch());
        QCOMPARE(op.intentos, 0);
        QVERIFY(!op.ultimoError.has_value());
        QCOMPARE(op.estado, QStringLiteral("pendiente"));
    }

    void idsAreNeverReused()
    {
        QTemporaryDir dir;
        AppDatabase db(dir.path());
        for (int i = 0; i < 3; ++i)
            await(encolarOperacion(db, TipoOperacion::abrirCaja, QString::number(i), instante(), Json::object()));
        // The table is now empty after ids 1, 2 and 3. An id derived from the highest remaining
        // row would start again at 1, whereas the next one must be 4.
        QCOMPARE(await(db.deleteWhere<OperacionesPendiente>({})), 3);
        await(encolarOperacion(db, TipoOperacion::abrirCaja, "otra", instante(), Json::object()));
        QCOMPARE(await(db.selectOne<OperacionesPendiente>())->id, 4);
        db.close();
        // Also across openings of the file.
        AppDatabase reopened(dir.path());
        // Removes row 4, so the table is empty again when the next insert runs. Getting 5 shows
        // that the last id used is kept in the file and not in the closed AppDatabase.
        await(reopened.deleteWhere<OperacionesPendiente>({}));
        await(encolarOperacion(reopened, TipoOperacion::abrirCaja, "más", instante(), Json::object()));
        QCOMPARE(await(reopened.selectOne<OperacionesPendiente>())->id, 5);
    }

    void localRowAndQueueRowInOneTransaction()
    {
        QTemporaryDir dir;
        AppDatabase db(dir.path());
        const QDateTime t = instante();
        // settle keeps the outcome instead of letting the exception end the test, so the type of
        // the failure can be checked. The local row goes in first, so there is something to roll
        // back when the second insert fails.
        const auto failed = settle(db.transaction([&](Tx& tx) {
            tx.insert(LocalCajasCompanion::insert("c-1", 1000, "abierta", "dev", t, {.pendienteSync = true}));
            // A queue row that cannot be stored takes the local row with it.
            tx.insert(OperacionesPendientesCompanion{.tipoOperacion = "abrir_caja"});
        }));
        QVERIFY(failed.failure<InvalidDataError>().has_value());
        QCOMPARE(await(db.run([](Tx& tx) { return tx.count<LocalCaja>(); })), 0);

        // encolarOperacionEn works on the transaction that is already open, while encolarOperacion
        // is given the database. The local row and its queue row are thus committed together or
        // not at all.
        await(db.transaction([&](Tx& tx) {
            tx.insert(LocalCajasCompanion::insert("c-1", 1000, "abierta", "dev", t, {.pendienteSync = true}));
            encolarOperacionEn(tx, TipoOperacion::abrirCaja, "c-1", t, payloadAbrirCaja("c-1", 1000, "dev", {}, t));
        }));
        // One row in each table, 1 + 1 = 2.
        QCOMPARE(await(db.run([](Tx& tx) { return tx.count<LocalCaja>() + tx.count<OperacionesPendiente>(); })), 2);
    }

    void liveCountFollowsTheQueue()
    {
        // Declared first so that it is destroyed last: sub, db and container are gone before the
        // folder is removed.
        QTemporaryDir dir;
        ProviderContainer container;
        // Both overrides are in place before appDatabaseProvider is first read, so the database is
        // opened with the temporary paths.
        container.overrideWithValue(appDocumentsDirectoryProvider, std::make_shared<QString>(dir.path()));
        container.overrideWithValue(negocioLocalProvider, std::make_shared<std::optional<NegocioLocal>>(NegocioLocal{dir.filePath("negocio")}));
        auto db = container.read(appDatabaseProvider);
        int changes = 0;
        auto sub = container.listen(operacionesPendientesCountProvider, this, [&] { ++changes; });
        QVERIFY(!container.read(operacionesPendientesCountProvider)->state().hasValue()); // nothing counted yet
        QTRY_COMPARE(countValue(container), 0);

        for (int i = 0; i < 3; ++i)
            await(encolarOperacion(*db, TipoOperacion::crearVenta, QString::number(i), instante(), Json::object()));
        // The count reaches the provider on its own after the writes finish, so it is polled with
        // the event loop running instead of being read once.
        QTRY_COMPARE(countValue(container), 3);

        // A refused operation stays in the table but is no longer counted.
        await(db->update(OperacionesPendientesCompanion{.intentos = 1, .ultimoError = QStringLiteral("422"),
                                                       .estado = QStringLiteral("fallida")},
                        QStringLiteral("entidad_local_id = ?"), {"1"}));
        // Of operations 0, 1 and 2, number 1 is now fallida, which leaves two pending.
        QTRY_COMPARE(countValue(container), 2);
        await(db->deleteWhere<OperacionesPendiente>(QStringLiteral("entidad_local_id = ?"), {"0"}));
        QTRY_COMPARE(countValue(container), 1);
        // Rows 1 (fallida) and 2 (pendiente) are both still stored, although the live count is 1.
        QCOMPARE(await(db->run([](Tx& tx) { return tx.count<OperacionesPendiente>(); })), 2);

        // Writes to other tables do not count again.
        const int before = changes;
        await(db->insert(SyncMetaCompanion::insert("last_pull_at", "x")));
        await(encolarOperacion(*db, TipoOperacion::crearVenta, "9", instante(), Json::object()));
        QTRY_COMPARE(countValue(container), 2);
        QVERIFY(changes > before);
    }

    void concurrentWritesKeepTheirOrder()
    {
        QTemporaryDir dir;
        AppDatabase db(dir.path());
        constexpr int n = 100;
        // The tasks are collected without waiting, so up to 100 writes are under way at once. A
        // QCoro task starts running when it is called, which makes the loop order the order in
        // which the writes are issued.
        std::vector<QCoro::Task<void>> writers;
        for (int i = 0; i < n; ++i) {
            Json payload = Json::object();
            payload["n"] = i;
            writers.push_back(encolarOperacion(db, TipoOperacion::registrarMovimiento, QString::number(i), instante(), payload));
        }
        // A read posted after the writes sees all of them.
        auto leidas = db.select<OperacionesPendiente>({}, {}, QStringLiteral("id"));
        // A task can only be moved, hence std::move. Waiting here collects the results and any
        // failure; it does not decide the order of the writes.
        for (auto& w : writers)
            await(std::move(w));
        const auto rows = await(std::move(leidas));
        // All 100 rows are there even though the select was issued before any writer had been
        // awaited.
        QCOMPARE(rows.size(), size_t(n));
        for (int i = 0; i < n; ++i) {
            // Ids start at 1 and i at 0: the first call stored entity "0" as id 1, the last stored
            // "99" as id 100. A swap or a gap would break one of the two comparisons.
            QCOMPARE(rows[size_t(i)].id, i + 1);
            QCOMPARE(rows[size_t(i)].entidadLocalId, QString::number(i));
        }
    }
};

// The Q_OBJECT class is declared in this .cpp, so its moc output has to be included here, after
// the class.
QTEST_MAIN(TstOfflineQueue)
#include "tst_offline_queue.moc"
