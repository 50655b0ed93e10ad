// The customer requests against the stand-in API process: a sale on the current account shows in
// the balance, the statistics and the history; payments lower the balance within what is owed;
// updates keep the form's rules.
#include "ventas/ventas_fixture.h"

#include "core/network/validation_errors.h"
#include "support/dev_api_proceso.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TstClientesDevApi : public QObject {
    Q_OBJECT

private slots:
    // One long test on purpose: every step works on the same customer and relies on the balance
    // left by the step before, so reordering them changes the expected figures.
    void cuentaEstadisticasPagosYEdicion()
    {
        DevApiProceso api;
        // iniciar() returns the reason for a failure, or an empty string on success. If the
        // process cannot start the test is skipped, not failed.
        if (const QString fallo = api.iniciar(); !fallo.isEmpty())
            QSKIP(qPrintable(fallo));
        auto client = api.cliente();
        QTemporaryDir dir;
        auto db = std::make_shared<AppDatabase>(dir.path());
        // Secrets stay in memory and the machine key is fixed, so nothing depends on the computer
        // running the test.
        auto storage = std::make_shared<SecureStorageService>(std::make_shared<MemoryProtectedStore>(),
                                                              [] { return QByteArray("maquina-1"); });
        ClientesRepository clientes(std::make_shared<ClientesApiService>(client), storage, db);
        VentasRepository ventas(std::make_shared<VentasApiService>(client), storage, db);
        // Both repositories share this client, so a single sign-in serves them all; it must come
        // before the first request.
        DevApiProceso::ingresar(*client);

        const ClienteModel nuevo = await(clientes.crear(Json{{"nombre", "Cliente de prueba"}, {"condicion_iva", "consumidor_final"}}));
        QCOMPARE(await(clientes.cuentaCorriente(nuevo.id)).saldo, 0);
        QCOMPARE(await(clientes.estadisticas(nuevo.id)).anio.cantidad, 0);

        NuevaVenta v;
        v.formaPago = u"cuenta_corriente"_s;
        v.clienteId = nuevo.id;
        v.ventaId = u"ven-cliente-1"_s;
        v.items = {{articulo("art-1", 1), 2}};
        const VentaModel venta = await(ventas.crear(v));

        const auto cuenta = await(clientes.cuentaCorriente(nuevo.id));
        // The sale was the only charge, so the balance equals its total. That total is taken from
        // the API's answer, which keeps the test independent of the article's price.
        QCOMPARE(cuenta.saldo, venta.total);
        QCOMPARE(cuenta.movimientos.data.value(0).tipo, u"venta"_s);
        const auto e = await(clientes.estadisticas(nuevo.id));
        // A sale made now belongs to today, this month and this year alike, so the three periods
        // must agree.
        for (const auto* periodo : {&e.hoy, &e.mes, &e.anio}) {
            QCOMPARE(periodo->cantidad, 1);
            QCOMPARE(periodo->total, venta.total);
        }
        const auto historial = await(clientes.ventas(nuevo.id));
        QCOMPARE(historial.data.size(), 1);
        QCOMPARE(historial.data[0].id, venta.id);

        // More than is owed is refused; a part of it lowers the balance and adds the movement.
        const auto excedido = settle(clientes.registrarPago(nuevo.id, u"efectivo"_s, venta.total + 1, std::nullopt));
        // settle() keeps the failure so it can be inspected.
        QCOMPARE(excedido.failure<RequestError>()->statusCode(), 422);
        // The call returns the new balance. Subtracting only 100 also proves that the refused
        // payment left no trace.
        QCOMPARE(await(clientes.registrarPago(nuevo.id, u"transferencia"_s, 100, u"anticipo"_s)), venta.total - 100);
        const auto despues = await(clientes.cuentaCorriente(nuevo.id));
        QCOMPARE(despues.saldo, venta.total - 100);
        // The newest movement comes first, and a payment is stored as negative. value(0) gives a
        // default item on an empty list, so the check fails without a crash.
        QCOMPARE(despues.movimientos.data.value(0).monto, -100);
        QCOMPARE(despues.movimientos.data.value(0).nota, u"anticipo"_s);

        // An update keeps the form's rules; a good one is read back.
        const auto rechazo = settle(clientes.actualizar(nuevo.id, Json{{"nombre", "X"}, {"porcentaje_descuento", 150}}));
        QCOMPARE(ValidationErrors::fromRequestError(*rechazo.failure<RequestError>()).errors.value(0).first, u"porcentaje_descuento"_s);
        const ClienteModel editado = await(clientes.actualizar(
            nuevo.id, Json{{"nombre", "Cliente editado"}, {"zona", "Norte"}, {"porcentaje_descuento", 5}, {"activo", false}}));
        QCOMPARE(editado.nombre, u"Cliente editado"_s);
        // Read again with a new request, to show that the change was stored and not merely echoed.
        QCOMPARE(await(clientes.ver(nuevo.id)).zona, u"Norte"_s);
        QVERIFY(!await(clientes.ver(nuevo.id)).activo);
    }
};

QTEST_MAIN(TstClientesDevApi)
#include "tst_clientes_dev_api.moc"
