// Replaying 2,000 queued offline operations (customers and sales, alternating) against the
// stand-in API run as a separate process, as a run does it: one POST and one commit per
// operation, every commit synced to disk. Once with the file as the application opens it
// (write-ahead log), once switched back to a rollback journal, which the file used before.
// Prints the operations per second of each and their ratio.

#include "bench_support.h"

#include "support/dev_api_proceso.h"

#include "core/network/api_client.h"
#include "core/offline/operaciones_pendientes.h"
#include "core/offline/sync_service.h"

#include <QCoroTask>

namespace {

constexpr int kOperaciones = 2000;

constexpr int kRepeticiones = 3;

Median walTimes;
Median rollbackTimes;

// Signs in to the demo shop as its administrator.
std::shared_ptr<ApiClient> clienteDe(const QUrl& base)
{
    ApiClientSettings ajustes;
    ajustes.baseUrl = base;
    auto client = std::make_shared<ApiClient>(ajustes);
    Json credenciales = Json::object();
    credenciales["email"] = "admin@demo.ordavio";
    credenciales["password"] = "demo-admin";
    const ApiResponse login = QCoro::waitFor(client->post(QStringLiteral("/login"), credenciales));
    client->setToken(QString::fromStdString(login.data.at("token").get<std::string>()));
    return client;
}

void encolar(AppDatabase& db)
{
    QCoro::waitFor(db.transaction([](Tx& tx) {
        const QDateTime ahora = QDateTime::currentDateTimeUtc();
        Json item = Json::object();
        item["articulo_id"] = "art-1";
        item["cantidad"] = 1;
        for (int i = 0; i < kOperaciones; ++i) {
            const QString id = QStringLiteral("bench-%1").arg(i);
            Json cuerpo = Json::object();
            if (i % 2 == 0) {
                cuerpo["nombre"] = "Cliente " + std::to_string(i);
                encolarOperacionEn(tx, TipoOperacion::crearCliente, id, ahora, payloadConIdentidad(cuerpo, id, ahora));
            } else {
                cuerpo["tipo_comprobante"] = "X";
                cuerpo["forma_pago"] = "efectivo";
                cuerpo["device_id"] = "bench";
                cuerpo["items"] = Json::array({item});
                encolarOperacionEn(tx, TipoOperacion::crearVenta, id, ahora, payloadConIdentidad(cuerpo, id, ahora));
            }
        }
    }));
}

void replay(benchmark::State& state, Median& times, bool rollbackJournal)
{
    for (auto _ : state) {
        // A fresh server each time, so every iteration creates the same records.
        DevApiProceso api;
        const QString fallo = api.iniciar();
        if (!fallo.isEmpty()) {
            state.SkipWithError(fallo.toStdString().c_str());
            return;
        }
        QTemporaryDir dir;
        auto db = std::make_shared<AppDatabase>(dir.path());
        encolar(*db);
        if (rollbackJournal)
            QCoro::waitFor(db->run([](Tx& tx) { tx.query(QStringLiteral("PRAGMA journal_mode = DELETE")); }));
        auto client = clienteDe(api.base);
        SyncService sync(db, nullptr, nullptr, client);
        const double t = seconds([&] { QCoro::waitFor(sync._reproducirOperacionesPendientes()); });
        const auto quedan = QCoro::waitFor(db->run([](Tx& tx) { return tx.count<OperacionesPendiente>(); }));
        if (quedan != 0) {
            state.SkipWithError("the replay left operations queued");
            return;
        }
        times.record(state, t);
    }
}

void BM_Replay2000RollbackJournal(benchmark::State& state)
{
    replay(state, rollbackTimes, true);
}

void BM_Replay2000(benchmark::State& state)
{
    replay(state, walTimes, false);
}

// Single runs repeated, shuffled with the other side's (runBenchmarks).
BENCHMARK(BM_Replay2000RollbackJournal)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepeticiones);
BENCHMARK(BM_Replay2000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepeticiones);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("ORDAVIO_BIN_DIR"))
        qputenv("ORDAVIO_BIN_DIR", ORDAVIO_BIN_DIR);
    QCoreApplication app(argc, argv);
    runBenchmarks(argc, argv);
    if (rollbackTimes.measured() && walTimes.measured())
        std::printf("%d replayed operations, median of %zu: rollback journal %.0f operations/s, write-ahead log %.0f "
                    "operations/s, ratio %.2f\n",
                    kOperaciones, walTimes.values.size(), kOperaciones / rollbackTimes.value(), kOperaciones / walTimes.value(),
                    rollbackTimes.value() / walTimes.value());
    return 0;
}
