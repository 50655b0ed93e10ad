// Pulling 20,000 articles from a prepared JSON answer: parse plus the engine's strict merge (one
// transaction, one prepared statement, on the database worker) against a plain parse plus one
// bare prepared statement on the C API. Prints both and the ratio.

#include "bench_support.h"

#include "core/offline/sync_service.h"

namespace {

// The label in main() spells out 20000 as text, so a change here needs one there too.
constexpr int kRows = 20000;

const QByteArray& respuesta()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Both benchmarks call this ahead of their timed part, which keeps building the text
    // out of the figures.
    static const QByteArray text = [] {
        Json lista = Json::array();
        for (int i = 0; i < kRows; ++i) {
            Json a = Json::object();
            a["id"] = "art-" + std::to_string(i);
            // The offset keeps the code at 13 digits: article 7 gets 7791000000007.
            a["codigo_barras"] = "779" + std::to_string(1000000000 + i);
            a["codigo_interno"] = nullptr;
            a["descripcion"] = "Artículo de prueba número " + std::to_string(i);
            a["marca"] = "Marca " + std::to_string(i % 50);
            a["rubro"] = "Rubro " + std::to_string(i % 12);
            a["precio_costo"] = 1000 + i;
            a["precio_venta"] = 1500 + i;
            // Article 3 gets 1203 and article 4 gets null, so the bare side binds both a number
            // and a null here.
            a["precio_promocional"] = i % 3 == 0 ? Json(1200 + i) : Json(nullptr);
            a["promocion_hasta"] = "2025-01-01T00:00:00.000000Z";
            a["activo"] = true;
            a["stock_actual"] = double(i % 40);
            a["version"] = 1;
            lista.push_back(std::move(a));
        }
        Json r = Json::object();
        r["server_time"] = "2025-01-01T00:00:00.000000Z";
        r["changes"] = Json::object({{"articulos", std::move(lista)}});
        return json::dump(r);
    }();
    return text;
}

constexpr int kRepeticiones = 5;

Median engineTimes;
Median bareTimes;

void BM_EnginePull20k(benchmark::State& state)
{
    const QByteArray& text = respuesta();
    for (auto _ : state) {
        // A new directory per iteration gives the merge an empty table. Declared first, it is
        // destroyed last, after the service and the database.
        QTemporaryDir dir;
        auto db = std::make_shared<AppDatabase>(dir.path());
        QCoro::waitFor(db->run([](Tx& tx) { tx.query(QStringLiteral("SELECT 1")); })); // open and create the schema
        SyncService sync(db, nullptr, nullptr, nullptr);
        const double t = seconds([&] {
            auto r = std::make_shared<const Json>(json::parse(text));
            // This pointer addresses the article array but shares ownership of the whole parsed
            // document, so the array lives as long as the coroutine holds it. at() throws if a key
            // is missing.
            QCoro::waitFor(sync._pullArticulos(std::shared_ptr<const Json>(r, &r->at("changes").at("articulos"))));
        });
        engineTimes.record(state, t);
    }
}

void BM_BarePull20k(benchmark::State& state)
{
    const QByteArray& text = respuesta();
    for (auto _ : state) {
        // Creates its file and table before the clock starts, as the engine side does with its
        // schema.
        BareArticulos bare;
        const double t = seconds([&] {
            const Json r = json::parse(text);
            // Lookups on a const object cannot insert a missing key, so the keys read here must be
            // ones respuesta() writes.
            bare.insertar(r["changes"]["articulos"], [](sqlite3_stmt* stmt, const Json& a) {
                // Anything but a string becomes NULL, as codigo_interno does. SQLITE_TRANSIENT
                // makes SQLite copy the bytes during the call.
                auto text = [stmt](int i, const Json& v) {
                    if (v.is_string()) {
                        const auto& s = v.get_ref<const std::string&>();
                        sqlite3_bind_text(stmt, i, s.data(), int(s.size()), SQLITE_TRANSIENT);
                    } else {
                        sqlite3_bind_null(stmt, i);
                    }
                };
                // Parameter numbers start at 1 and follow the column order of the INSERT in
                // insertar(). sqlite3_reset keeps old bindings, so all 16 are bound for each row,
                // the NULL ones included; a skipped one would repeat the previous row's value.
                text(1, a["id"]);
                text(2, a["codigo_barras"]);
                text(3, a["codigo_interno"]);
                text(4, a["descripcion"]);
                text(5, a["marca"]);
                text(6, a["rubro"]);
                sqlite3_bind_null(stmt, 7);
                sqlite3_bind_int64(stmt, 8, a["precio_costo"].get<qint64>());
                sqlite3_bind_int64(stmt, 9, a["precio_venta"].get<qint64>());
                bindOptionalInt(stmt, 10, a["precio_promocional"].is_number() ? std::optional<qint64>(a["precio_promocional"].get<qint64>())
                                                                             : std::nullopt);
                sqlite3_bind_null(stmt, 11);
                // Stored as whole seconds since 1970: the prepared date becomes 1735689600.
                // Parsing it for each row counts towards the bare time.
                sqlite3_bind_int64(stmt, 12,
                                   QDateTime::fromString(QString::fromStdString(a["promocion_hasta"].get<std::string>()), Qt::ISODateWithMs)
                                       .toSecsSinceEpoch());
                sqlite3_bind_int64(stmt, 13, a["activo"].get<bool>() ? 1 : 0);
                sqlite3_bind_int64(stmt, 14, qint64(a["stock_actual"].get<double>()));
                sqlite3_bind_int64(stmt, 15, a["version"].get<qint64>());
                sqlite3_bind_int64(stmt, 16, 0);
            });
        });
        bareTimes.record(state, t);
    }
}

// Single runs repeated, shuffled with the other side's (runBenchmarks).
BENCHMARK(BM_BarePull20k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepeticiones);
BENCHMARK(BM_EnginePull20k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepeticiones);

} // namespace

int main(int argc, char** argv)
{
    return runAndCompare(argc, argv, "20000 pulled articles", "engine (parse + merge)", engineTimes,
                         "plain parse + bare statement", bareTimes);
}
