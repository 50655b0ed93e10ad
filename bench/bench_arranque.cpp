// Start-up and memory of the application beside a bare Qt Widgets window built the same way.
//
// Start-up: the real `ordavio` executable and `ventana_vacia` are started in turns; each run is
// timed from the start of the process to the line each prints once its first window is shown
// ("Ordavio iniciado.", "ventana mostrada"). Medians of kVueltas runs; aim: at most 2x the bare
// window. Two more programs tell apart what comes before our own start-up: the bare window linked
// with the application's libraries (loading them), and the same showing one line of text (the
// system's font configuration, which the bare window never reads).
// Memory: the peak resident size (VmHWM) of the bare window once shown (median of the same runs),
// and of the application signed in on the stand-in API with its home screen up and the first
// synchronisation done. The sign-in is typed into the window in this process (the same start-up
// function main() runs; only the keychain is replaced), since the real executable cannot be signed
// in from outside. Aim: at most 40 MiB above the bare window.
#include "bench_support.h"

#include "app/main_app.h"
#include "app/navigator.h"
#include "controllers/sync_controller.h"
#include "core/widgets/app_text_field.h"
#include "providers/auth_providers.h"
#include "providers/core_providers.h"
#include "providers/offline_providers.h"
#include "providers/sync_providers.h"
#include "screens/home/home_screen.h"
#include "screens/login/login_screen.h"
#include "support/dev_api_proceso.h"
#include "support/memory_protected_store.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

constexpr int kVueltas = 7;

// VmHWM of a process, in MiB; 0 when it cannot be read.
double picoMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& linea : status.readAll().split('\n'))
        if (linea.startsWith("VmHWM:"))
            return linea.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

struct Corrida {
    double ms = -1;
    double picoMiB = 0;
};

// Milliseconds from the start of `programa` to `marca` on its output, and its peak memory then.
Corrida medir(const QString& programa, const QByteArray& marca, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer reloj;
    reloj.start();
    p.start(programa, {});
    QByteArray salida;
    Corrida c;
    while (p.waitForReadyRead(20000)) {
        salida += p.readAll();
        if (salida.contains(marca)) {
            c.ms = double(reloj.nsecsElapsed()) / 1e6;
            // Let it paint its first frame before reading the peak.
            QTest::qWait(300);
            c.picoMiB = picoMiB(p.processId());
            break;
        }
    }
    if (c.ms < 0)
        std::fprintf(stderr, "%s no llegó a \"%s\":\n%s\n", qPrintable(programa), marca.constData(), salida.constData());
    p.kill();
    p.waitForFinished(5000);
    return c;
}

// The application signed in (typed into its window) with the first synchronisation done; false
// when it does not get there.
bool ingresarYSincronizar(ProviderContainer& container, std::unique_ptr<MainApp>& app)
{
    const auto arranque = await(Arranque::arrancar(container));
    if (!arranque.app) {
        std::fprintf(stderr, "no arrancó: %s\n", qPrintable(arranque.error));
        return false;
    }
    app.reset(arranque.app);
    Navigator* nav = app->navigator();
    if (!QTest::qWaitFor([&] { return qobject_cast<LoginScreen*>(nav->top()) != nullptr; }, 15000))
        return false;
    QTest::keyClicks(nav->top()->findChild<AppTextField*>(QStringLiteral("loginEmail"))->lineEdit(), QStringLiteral("admin@demo.ordavio"));
    QLineEdit* clave = nav->top()->findChild<AppTextField*>(QStringLiteral("loginPassword"))->lineEdit();
    QTest::keyClicks(clave, QStringLiteral("demo-admin"));
    QTest::keyClick(clave, Qt::Key_Return);
    if (!QTest::qWaitFor([&] { return qobject_cast<HomeScreen*>(nav->top()) != nullptr; }, 15000))
        return false;
    auto sync = container.read(syncControllerProvider);
    const bool sincronizo = QTest::qWaitFor(
        [&] {
            const SyncEstado e = sync->state().estado;
            return e == SyncEstado::sincronizado || e == SyncEstado::sinConexion || e == SyncEstado::error;
        },
        20000);
    QTest::qWait(500);
    return sincronizo;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    Q_INIT_RESOURCE(assets);
    const QString bin = QStringLiteral(ORDAVIO_BIN_DIR);
    qputenv("ORDAVIO_BIN_DIR", bin.toUtf8());

    DevApiProceso api;
    const QString fallo = api.iniciar();
    if (!fallo.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(fallo));
        return 1;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORDAVIO_API_URL"), api.base.toString());
    env.insert(QString::fromLatin1(Arranque::kVariablePuerto), QStringLiteral("0"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("ordavio.arranque.info=true"));

    Median app, vacia, enlazada, conTexto, picoVacia, picoAppSinSesion;
    for (int i = 0; i < kVueltas; ++i) {
        const Corrida v = medir(bin + QStringLiteral("/bench/ventana_vacia"), "ventana mostrada", env);
        const Corrida a = medir(bin + QStringLiteral("/ordavio"), "Ordavio iniciado.", env);
        const Corrida e = medir(bin + QStringLiteral("/bench/ventana_enlazada"), "ventana mostrada", env);
        const Corrida t = medir(bin + QStringLiteral("/bench/ventana_enlazada_con_texto"), "ventana mostrada", env);
        if (v.ms < 0 || a.ms < 0 || e.ms < 0 || t.ms < 0)
            return 1;
        enlazada.add(e.ms);
        conTexto.add(t.ms);
        vacia.add(v.ms);
        app.add(a.ms);
        picoVacia.add(v.picoMiB);
        picoAppSinSesion.add(a.picoMiB);
    }

    qputenv("ORDAVIO_API_URL", api.base.toString().toUtf8());
    qputenv(Arranque::kVariablePuerto, "0");
    QTemporaryDir documentos;
    ProviderContainer container;
    container.overrideWithValue(protectedStoreProvider, std::shared_ptr<ProtectedStore>(std::make_shared<MemoryProtectedStore>()));
    container.overrideWithValue(appDocumentsDirectoryProvider, std::make_shared<QString>(documentos.path()));
    std::unique_ptr<MainApp> ventana;
    if (!ingresarYSincronizar(container, ventana)) {
        std::fprintf(stderr, "no se pudo ingresar y sincronizar\n");
        return 1;
    }
    const double picoConSesion = picoMiB(QCoreApplication::applicationPid());

    const double a = app.value(), v = vacia.value();
    std::printf("start-up to the first shown window (median of %d)\n", kVueltas);
    std::printf("  %-40s %8.1f ms\n", "bare Qt Widgets window", v);
    std::printf("  %-40s %8.1f ms\n", "bare window + the application's libraries", enlazada.value());
    std::printf("  %-40s %8.1f ms\n", "  + one line of text", conTexto.value());
    std::printf("  %-40s %8.1f ms\n", "ordavio", a);
    std::printf("  %-40s %8.2fx   (aim: at most 2x)\n", "ratio", a / v);
    std::printf("peak memory (VmHWM)\n");
    std::printf("  %-40s %8.1f MiB\n", "bare Qt Widgets window, shown", picoVacia.value());
    std::printf("  %-40s %8.1f MiB\n", "ordavio, sign-in screen shown", picoAppSinSesion.value());
    std::printf("  %-40s %8.1f MiB\n", "ordavio, signed in and synchronised", picoConSesion);
    std::printf("  %-40s %8.1f MiB   (aim: at most 40 MiB)\n", "above the bare window", picoConSesion - picoVacia.value());
    ventana.reset();
    return 0;
}
