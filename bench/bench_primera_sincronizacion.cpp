// The first synchronisation of a big shop, as the cashier lives it: how long the GUI thread's
// event loop is kept from running (the longest stall), and the memory it leaves behind.
//
// The stand-in API runs as its own process with a generated catalogue (20,000 articles and 5,000
// sales, then 100,000 and 20,000). Each repetition starts the application in this process on the
// offscreen platform (the same start-up function main() runs; only the keychain, the documents
// folder and the reachability are replaced), signs in by typing into the login screen and waits
// for the home screen with an empty local database. Reachability starts down, so the home screen
// settles first; then the connection comes back, and the scheduler's run is the first
// synchronisation the probe watches, from that moment until the run has settled. Figures are
// medians of the repetitions.
// Memory: the resident size (VmRSS) after the first synchronisation of 20,000 articles, home
// screen shown, beside a bare Qt Widgets window shown (`ventana_vacia`).
// For scale, the answer's size and the time json::parse alone takes on it.

#include "aplicacion_offscreen.h"
#include "bench_support.h"
#include "sonda_de_bloqueo.h"

#include "app/main_app.h"
#include "app/navigator.h"
#include "controllers/sync_controller.h"
#include "core/widgets/app_text_field.h"
#include "providers/core_providers.h"
#include "providers/offline_providers.h"
#include "providers/sync_providers.h"
#include "screens/home/home_screen.h"
#include "screens/login/login_screen.h"
#include "support/dev_api_proceso.h"
#include "support/memory_protected_store.h"

#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <map>

namespace {

struct Tamano {
    int articulos;
    int ventas;
    int repeticiones;
};
constexpr Tamano kTamanos[] = {{20000, 5000, 5}, {100000, 20000, 3}};

// Reachability the benchmark switches on.
class RedManual : public ConnectivityService {
public:
    RedManual() : ConnectivityService(SinPlataforma{}, nullptr) {}
    QCoro::Task<bool> tieneConexion() override { co_return conectado; }
    void conectar()
    {
        conectado = true;
        emit cambios(true);
    }
    bool conectado = false;
};

// A line of /proc/<pid>/status ("VmRSS", "VmHWM") in MiB; 0 when it cannot be read.
double memoriaMiB(qint64 pid, const QByteArray& campo)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& linea : status.readAll().split('\n'))
        if (linea.startsWith(campo + ':'))
            return linea.mid(campo.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// The resident size of the bare window once shown (median of three).
double ventanaVaciaMiB()
{
    std::vector<double> v;
    for (int i = 0; i < 3; ++i) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QString::fromUtf8(ORDAVIO_BIN_DIR "/bench/ventana_vacia"), {});
        QByteArray salida;
        while (!salida.contains("ventana mostrada") && p.waitForReadyRead(20000))
            salida += p.readAll();
        QTest::qWait(300); // its first frame painted
        v.push_back(memoriaMiB(p.processId(), "VmRSS"));
        p.kill();
        p.waitForFinished(5000);
    }
    std::sort(v.begin(), v.end());
    return v[1];
}

struct Resultado {
    Median bloqueo;
    Median duracion;
    double respuestaMiB = 0;
    Median parseo;
    double rssMiB = 0;
    double picoMiB = 0;
};
std::map<int, Resultado> resultados;

// Signed in on the home screen with reachability down; the caller brings it up.
struct Aplicacion {
    QTemporaryDir documentos;
    ProviderContainer container;
    std::shared_ptr<RedManual> red = std::make_shared<RedManual>();
    std::unique_ptr<MainApp> ventana;

    QString abrir()
    {
        container.overrideWithValue(protectedStoreProvider, std::shared_ptr<ProtectedStore>(std::make_shared<MemoryProtectedStore>()));
        container.overrideWithValue(appDocumentsDirectoryProvider, std::make_shared<QString>(documentos.path()));
        container.overrideWithValue(connectivityServiceProvider, std::shared_ptr<ConnectivityService>(red));
        const auto arranque = await(Arranque::arrancar(container));
        if (!arranque.app)
            return QStringLiteral("no arrancó: ") + arranque.error;
        ventana.reset(arranque.app);
        Navigator* nav = ventana->navigator();
        if (!QTest::qWaitFor([&] { return qobject_cast<LoginScreen*>(nav->top()) != nullptr; }, 15000))
            return QStringLiteral("sin pantalla de ingreso");
        QTest::keyClicks(nav->top()->findChild<AppTextField*>(QStringLiteral("loginEmail"))->lineEdit(),
                         QStringLiteral("admin@demo.ordavio"));
        QLineEdit* clave = nav->top()->findChild<AppTextField*>(QStringLiteral("loginPassword"))->lineEdit();
        QTest::keyClicks(clave, QStringLiteral("demo-admin"));
        QTest::keyClick(clave, Qt::Key_Return);
        if (!QTest::qWaitFor([&] { return qobject_cast<HomeScreen*>(nav->top()) != nullptr; }, 15000))
            return QStringLiteral("sin pantalla de inicio");
        auto sync = container.read(syncControllerProvider);
        if (!QTest::qWaitFor([&] { return sync->state().estado == SyncEstado::sinConexion; }, 15000))
            return QStringLiteral("la primera corrida no vio la red caída");
        QTest::qWait(1500); // the home screen's own loads settle
        return {};
    }

    ~Aplicacion()
    {
        ventana.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

void primeraSincronizacion(benchmark::State& state, const Tamano& t)
{
    Resultado& r = resultados[t.articulos];
    DevApiProceso api;
    const QString fallo = api.iniciar({QStringLiteral("--articulos"), QString::number(t.articulos), QStringLiteral("--ventas"),
                                       QString::number(t.ventas)});
    if (!fallo.isEmpty()) {
        state.SkipWithError(fallo.toStdString().c_str());
        return;
    }
    qputenv("ORDAVIO_API_URL", api.base.toString().toUtf8());
    // The business's catalogue is generated on its first request, which takes a while.
    ApiClientSettings paciente;
    paciente.receiveTimeout = std::chrono::minutes(5);
    auto client = api.cliente(paciente);
    DevApiProceso::ingresar(*client);
    await(client->get(QStringLiteral("/sync/pull"), {}, true));

    for (auto _ : state) {
        Aplicacion app;
        const QString error = app.abrir();
        if (!error.isEmpty()) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        auto sync = app.container.read(syncControllerProvider);
        SondaDeBloqueo sonda;
        QElapsedTimer reloj;
        sonda.empezar();
        reloj.start();
        app.red->conectar();
        const bool termino = QTest::qWaitFor(
            [&] {
                const SyncEstado e = sync->state().estado;
                return e == SyncEstado::sincronizado || e == SyncEstado::error;
            },
            300000);
        const double duracion = double(reloj.nsecsElapsed()) / 1e9;
        QTest::qWait(200); // what the run's end sets off on the screen
        const double bloqueo = sonda.detener();
        if (!termino || sync->state().estado != SyncEstado::sincronizado) {
            state.SkipWithError(sync->state().error.value_or(QStringLiteral("la sincronización no terminó")).toStdString().c_str());
            return;
        }
        auto db = app.container.read(appDatabaseProvider);
        const qint64 filas = await(db->run([](Tx& tx) { return tx.count<LocalArticulo>(); }));
        if (filas < t.articulos) {
            state.SkipWithError("faltan artículos en la base local");
            return;
        }
        if (r.bloqueo.values.empty() && t.articulos == kTamanos[0].articulos) {
            QTest::qWait(500);
            r.rssMiB = memoriaMiB(QCoreApplication::applicationPid(), "VmRSS");
            r.picoMiB = memoriaMiB(QCoreApplication::applicationPid(), "VmHWM");
        }
        r.duracion.values.push_back(duracion);
        r.bloqueo.record(state, bloqueo);
    }
    state.counters["sincronizacion_s"] = r.duracion.value();

    // For scale, after the memory figure: the answer and its plain parse.
    const QByteArray bytes = await(client->get(QStringLiteral("/sync/pull"), {}, true)).bytes;
    r.respuestaMiB = double(bytes.size()) / (1024.0 * 1024.0);
    for (int i = 0; i < 3; ++i)
        r.parseo.values.push_back(seconds([&] { json::parse(bytes); }));
}

} // namespace

int main(int argc, char** argv)
{
    AplicacionOffscreen qapp(argc, argv);
    qputenv("ORDAVIO_BIN_DIR", ORDAVIO_BIN_DIR);
    qputenv(Arranque::kVariablePuerto, "0");
    for (const Tamano& t : kTamanos)
        benchmark::RegisterBenchmark(QStringLiteral("BM_PrimeraSincronizacion/%1").arg(t.articulos).toStdString().c_str(),
                                     [&t](benchmark::State& state) { primeraSincronizacion(state, t); })
            ->Iterations(t.repeticiones)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("first synchronisation, longest GUI stall (median of the repetitions)\n");
    for (const Tamano& t : kTamanos) {
        const Resultado& r = resultados[t.articulos];
        if (!r.bloqueo.measured())
            continue;
        std::printf("  %6d articles, %5d sales: stall %7.1f ms, run %6.2f s, answer %5.1f MiB (json::parse alone %6.1f ms), %zu runs\n",
                    t.articulos, t.ventas, r.bloqueo.value() * 1000, r.duracion.value(), r.respuestaMiB, r.parseo.value() * 1000,
                    r.bloqueo.values.size());
    }
    const Resultado& primera = resultados[kTamanos[0].articulos];
    if (primera.rssMiB > 0) {
        const double vacia = ventanaVaciaMiB();
        std::printf("memory after the first synchronisation of %d articles (VmRSS)\n", kTamanos[0].articulos);
        std::printf("  %-44s %8.1f MiB\n", "bare Qt Widgets window, shown", vacia);
        std::printf("  %-44s %8.1f MiB   (peak %.1f MiB)\n", "ordavio, home shown, synchronised", primera.rssMiB, primera.picoMiB);
        std::printf("  %-44s %8.1f MiB   (aim: at most 40 MiB)\n", "above the bare window", primera.rssMiB - vacia);
    }
    return 0;
}
