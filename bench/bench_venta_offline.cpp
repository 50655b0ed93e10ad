// Storing one offline sale of 20 lines (sale row, line rows and queue row in one transaction):
// through the sales repository's storing step on the database worker, against the same rows written
// with bare prepared statements on the C API. Prints both and the ratio.

#include "bench_support.h"

#include "core/offline/operaciones_pendientes.h"
#include "services/ventas_repository.h"

#include <QCoroTask>
#include <QUuid>

namespace {

constexpr int kLineas = 20;
// The recorded time is divided by this count, so the figures stay per sale if it changes.
constexpr int kVentas = 200; // per iteration, so that one measurement is well above the clock's grain

// Prices run from 1000 to 1019 and quantities cycle through 1, 2 and 3, so both sides store the
// same 20 lines.
NuevaVenta venta()
{
    NuevaVenta v;
    v.formaPago = QStringLiteral("efectivo");
    for (int l = 0; l < kLineas; ++l) {
        ArticuloModel a;
        a.id = QStringLiteral("art-%1").arg(l);
        a.precioVigente = 1000 + l;
        v.items.append({a, 1 + l % 3});
    }
    return v;
}

const QString kDevice = QStringLiteral("disp-1");

constexpr int kRepeticiones = 5;

Median layerTimes;
Median bareTimes;

void BM_LayerVenta20(benchmark::State& state)
{
    const NuevaVenta v = venta();
    // Built once outside the clock, since it is the same for all the sales; the id and the time
    // vary from sale to sale.
    const Json cuerpo = VentasRepository::cuerpoDeVenta(v, kDevice);
    for (auto _ : state) {
        QTemporaryDir dir;
        AppDatabase db(dir.path());
        // Opens the file and creates the schema now, so the first timed sale does not pay for it.
        QCoro::waitFor(db.run([](Tx& tx) { tx.query(QStringLiteral("SELECT 1")); }));
        const double t = seconds([&] {
            for (int i = 0; i < kVentas; ++i) {
                const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
                const QDateTime ahora = QDateTime::currentDateTime();
                // Waiting here gives each sale its own commit before the next begins, and keeps id
                // and ahora alive while the lambda uses them by reference.
                QCoro::waitFor(db.transaction([&](Tx& tx) {
                    VentasRepository::guardarVentaLocal(tx, v, id, kDevice, cuerpo, ahora);
                }));
            }
        });
        // Seconds per sale: a run of 0.1 s over 200 sales is recorded as 0.0005, which is 500
        // microseconds.
        layerTimes.record(state, t / kVentas);
    }
}

void BM_BareVenta20(benchmark::State& state)
{
    const NuevaVenta v = venta();
    const Json cuerpo = VentasRepository::cuerpoDeVenta(v, kDevice);
    for (auto _ : state) {
        QTemporaryDir dir;
        {
            // The schema, made by the layer; then closed.
            AppDatabase db(dir.path());
            QCoro::waitFor(db.run([](Tx& tx) { tx.query(QStringLiteral("SELECT 1")); }));
        }
        sqlite3* c = nullptr;
        // Without SQLITE_OPEN_CREATE the open depends on the file the layer has just made under
        // this same name.
        sqlite3_open_v2(dir.filePath(AppDatabase::fileName()).toUtf8().constData(), &c, SQLITE_OPEN_READWRITE, nullptr);
        // The same durability as the layer's connection.
        sqlite3_exec(c, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        // From here on venta is the statement and hides the function of that name, which was
        // called above. The three statements are prepared once, outside the clock, and reused for
        // all the sales.
        sqlite3_stmt *venta = nullptr, *item = nullptr, *cola = nullptr;
        // Number, customer, receipt type, discount and the pending flag are literals, which leaves
        // six parameters: id, payment, subtotal, total, device and time.
        sqlite3_prepare_v2(c,
                           "INSERT INTO local_ventas (id, numero, cliente_id, forma_pago, tipo_comprobante, subtotal, "
                           "descuento, total, device_id, ocurrida_en, pendiente_sync) VALUES (?, NULL, NULL, ?, 'X', ?, 0, ?, ?, ?, 1)",
                           -1, &venta, nullptr);
        sqlite3_prepare_v2(c,
                           "INSERT INTO local_venta_items (id, venta_id, articulo_id, cantidad, precio_unitario, subtotal) "
                           "VALUES (?, ?, ?, ?, ?, ?)",
                           -1, &item, nullptr);
        sqlite3_prepare_v2(c,
                           "INSERT INTO operaciones_pendientes (tipo_operacion, entidad_local_id, payload, ocurrida_en) "
                           "VALUES ('crear_venta', ?, ?, ?)",
                           -1, &cola, nullptr);
        const auto text = [](sqlite3_stmt* s, int i, const QString& t) {
            // The length is in bytes, two per UTF-16 unit: "disp-1" passes 12.
            sqlite3_bind_text16(s, i, t.utf16(), int(t.size() * 2), SQLITE_TRANSIENT);
        };
        const double t = seconds([&] {
            for (int i = 0; i < kVentas; ++i) {
                const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
                const QDateTime ahora = QDateTime::currentDateTime();
                // Summed inside the clock as part of storing a sale. For these lines it comes to
                // 39374: 39 units at 1000 plus 374 from the rising prices. With a discount of 0 it
                // is bound as the total too.
                qint64 subtotal = 0;
                for (const CartItem& l : v.items)
                    subtotal += l.articulo.precioVigente * l.cantidad;
                // One transaction per sale, like the repository side; a single one around the loop
                // would save 199 commits and make the ratio meaningless.
                sqlite3_exec(c, "BEGIN", nullptr, nullptr, nullptr);
                text(venta, 1, id);
                text(venta, 2, v.formaPago);
                sqlite3_bind_int64(venta, 3, subtotal);
                sqlite3_bind_int64(venta, 4, subtotal);
                text(venta, 5, kDevice);
                sqlite3_bind_int64(venta, 6, ahora.toSecsSinceEpoch());
                sqlite3_step(venta);
                // A stepped statement must be reset before it can be bound and run again for the
                // next sale.
                sqlite3_reset(venta);
                for (const CartItem& l : v.items) {
                    // Each line row has an id of its own, generated inside the clock, and points
                    // to its sale through parameter 2.
                    text(item, 1, QUuid::createUuid().toString(QUuid::WithoutBraces));
                    text(item, 2, id);
                    text(item, 3, l.articulo.id);
                    sqlite3_bind_int64(item, 4, l.cantidad);
                    sqlite3_bind_int64(item, 5, l.articulo.precioVigente);
                    sqlite3_bind_int64(item, 6, l.articulo.precioVigente * l.cantidad);
                    sqlite3_step(item);
                    sqlite3_reset(item);
                }
                text(cola, 1, id);
                // The payload carries this sale's id and time, so it is built and serialised anew
                // for each one, and that work is timed.
                const QByteArray payload = json::dump(payloadConIdentidad(cuerpo, id, ahora));
                sqlite3_bind_text(cola, 2, payload.constData(), int(payload.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int64(cola, 3, ahora.toSecsSinceEpoch());
                sqlite3_step(cola);
                sqlite3_reset(cola);
                sqlite3_exec(c, "COMMIT", nullptr, nullptr, nullptr);
            }
        });
        // Statements go before the connection: sqlite3_close refuses to close while one is still
        // open. The directory is removed after that, at the end of the iteration.
        sqlite3_finalize(venta);
        sqlite3_finalize(item);
        sqlite3_finalize(cola);
        sqlite3_close(c);
        bareTimes.record(state, t / kVentas);
    }
}

// Single runs repeated, shuffled with the other side's (runBenchmarks).
BENCHMARK(BM_BareVenta20)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1)->Repetitions(kRepeticiones);
BENCHMARK(BM_LayerVenta20)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1)->Repetitions(kRepeticiones);

} // namespace

int main(int argc, char** argv)
{
    // The repository's median is divided by the bare one, so a ratio of 1.50 means the repository
    // takes half as long again. Times are printed in milliseconds, though the benchmarks report
    // microseconds.
    return runAndCompare(argc, argv, "one offline sale of 20 lines", "repository", layerTimes, "bare statements", bareTimes);
}
