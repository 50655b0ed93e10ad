// Writing 20,000 articles in one transaction: through the database layer (companions, integrity
// check, worker thread) against one bare prepared statement on the C API. Prints both and the ratio.

#include "bench_support.h"

#include <QCoroTask>

namespace {

constexpr int kRows = 20000;

// One row in plain Qt types, the common input of both sides; each converts it to its own form
// inside the timed part.
struct Articulo {
    QString id;
    QString codigoBarras;
    QString descripcion;
    QString marca;
    QString rubro;
    qint64 precioCosto;
    qint64 precioVenta;
    std::optional<qint64> precioPromocional;
    QDateTime promocionHasta;
    qint64 stock;
};

const std::vector<Articulo>& articulos()
{
    // Built on the first call and kept for the whole run, so both benchmarks write identical rows
    // and neither pays for building them while timed.
    static const std::vector<Articulo> rows = [] {
        std::vector<Articulo> out;
        out.reserve(kRows);
        const QDateTime hasta = QDateTime::fromSecsSinceEpoch(1735689600);
        // Row 9, for example, gets barcode 7790000000009 (the number padded to ten digits), cost
        // 1009, price 1509 and promotional price 1209. Rows not divisible by 3 have no promotional
        // price.
        for (int i = 0; i < kRows; ++i)
            out.push_back({QStringLiteral("art-%1").arg(i), QStringLiteral("779%1").arg(i, 10, 10, QLatin1Char('0')),
                           QStringLiteral("Artículo de prueba número %1").arg(i), QStringLiteral("Marca %1").arg(i % 50),
                           QStringLiteral("Rubro %1").arg(i % 12), 1000 + i, 1500 + i,
                           i % 3 == 0 ? std::optional<qint64>(1200 + i) : std::nullopt, hasta, i % 40});
        return out;
    }();
    return rows;
}

constexpr int kRepeticiones = 5;

// The samples outlive the benchmark functions because main hands both medians to runAndCompare.
Median layerTimes;
Median bareTimes;

void BM_LayerInsert20k(benchmark::State& state)
{
    const auto& rows = articulos();
    for (auto _ : state) {
        // A new directory per iteration means each run fills an empty database instead of
        // replacing the rows of the previous one.
        QTemporaryDir dir;
        AppDatabase db(dir.path());
        // Waiting here leaves the opening and the schema outside the timed block.
        QCoro::waitFor(db.run([](Tx& tx) { tx.query(QStringLiteral("SELECT 1")); })); // open and create the schema
        const double t = seconds([&] {
            // All rows share one transaction. Capturing them by reference is sound because waitFor
            // does not return until the transaction has finished, so the time also includes the
            // hand-over to the worker and back.
            QCoro::waitFor(db.transaction([&rows](Tx& tx) {
                for (const auto& a : rows)
                    tx.insertOrReplace(LocalArticulosCompanion::insert(
                        a.id, a.descripcion, a.precioCosto, a.precioVenta,
                        {.codigoBarras = a.codigoBarras, .codigoInterno = std::nullopt, .marca = a.marca,
                         .rubro = a.rubro, .imagenUrl = std::nullopt, .precioPromocional = a.precioPromocional,
                         .promocionDesde = std::nullopt, .promocionHasta = a.promocionHasta, .activo = true,
                         .stockActual = a.stock, .version = 1, .pendienteSync = false}));
            }));
        });
        layerTimes.record(state, t);
    }
}

void BM_BareInsert20k(benchmark::State& state)
{
    const auto& rows = articulos();
    for (auto _ : state) {
        // Set up before the clock starts, as the layer's database is, so only the inserts are
        // compared.
        BareArticulos bare;
        const double t = seconds([&] {
            bare.insertar(rows, [](sqlite3_stmt* stmt, const Articulo& a) {
                auto text = [stmt](int i, const QString& s) {
                    // The length is in bytes and UTF-16 takes two per unit, so "art-7" passes 10.
                    // SQLITE_TRANSIENT makes SQLite copy the text, so it need not outlive the
                    // call.
                    sqlite3_bind_text16(stmt, i, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
                };
                text(1, a.id);
                text(2, a.codigoBarras);
                // Parameters 3, 7 and 11 are the fields the layer side leaves as nullopt: internal
                // code, image and promotion start. Both sides must store the same values for the
                // ratio to mean anything.
                sqlite3_bind_null(stmt, 3);
                text(4, a.descripcion);
                text(5, a.marca);
                text(6, a.rubro);
                sqlite3_bind_null(stmt, 7);
                sqlite3_bind_int64(stmt, 8, a.precioCosto);
                sqlite3_bind_int64(stmt, 9, a.precioVenta);
                // Null for two rows out of three, just as on the layer side.
                bindOptionalInt(stmt, 10, a.precioPromocional);
                sqlite3_bind_null(stmt, 11);
                sqlite3_bind_int64(stmt, 12, a.promocionHasta.toSecsSinceEpoch());
                // The constants 1, 1 and 0 around the stock mirror the layer's active flag,
                // version and pending-sync flag.
                sqlite3_bind_int64(stmt, 13, 1);
                sqlite3_bind_int64(stmt, 14, a.stock);
                sqlite3_bind_int64(stmt, 15, 1);
                sqlite3_bind_int64(stmt, 16, 0);
            });
        });
        bareTimes.record(state, t);
    }
}

// Single runs repeated, shuffled with the other side's (runBenchmarks): neither side always runs
// on a warmer disk cache.
BENCHMARK(BM_BareInsert20k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepeticiones);
// One iteration times five repetitions gives five samples per side, so the median is the third
// fastest. Manual time reports the measured inserts alone, without the set-up around them.
BENCHMARK(BM_LayerInsert20k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepeticiones);

} // namespace

int main(int argc, char** argv)
{
    return runAndCompare(argc, argv, "20000 articles", "layer", layerTimes, "bare statement", bareTimes);
}
