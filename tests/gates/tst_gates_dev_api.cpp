// The stand-in API answers what both gates ask: the current build and the pending contract.

#include "controllers/auth_controller.h"
#include "models/info_version.h"
#include "providers/auth_providers.h"
#include "providers/core_providers.h"
#include "providers/gates_providers.h"

#include "support/await.h"
#include "support/dev_api_proceso.h"
#include "support/memory_protected_store.h"

#include <QFile>
#include <QProcess>
#include <QTest>

// Starts the API process and points a provider container at it. Call iniciar() and check its
// result before reading from the container, because the overrides are set there. The container is
// declared last and so destroyed first, while the process object still exists.
struct DemoApi {
    DevApiProceso api;
    ProviderContainer container;

    // Returns an empty string on success and the error text otherwise; on failure the container
    // has no overrides.
    QString iniciar(const QStringList& args)
    {
        if (QString error = api.iniciar(QStringList{QStringLiteral("--listener-port"), QStringLiteral("18888")} + args);
            !error.isEmpty())
            return error;
        ApiClientSettings settings;
        settings.baseUrl = api.base;
        container.overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(settings));
        // Keeps the saved session in memory, so signing in here does not touch the access stored
        // on the machine.
        container.overrideWithValue(protectedStoreProvider, std::shared_ptr<ProtectedStore>(std::make_shared<MemoryProtectedStore>()));
        return {};
    }
};

class TestGatesDevApi : public QObject {
    Q_OBJECT
private slots:
    void anunciaLaBuild_data();
    void anunciaLaBuild();
    void contratoPendienteYAceptado();
    void buildInvalidaNoArranca();
};

void TestGatesDevApi::anunciaLaBuild_data()
{
    QTest::addColumn<QStringList>("args");
    // The enum travels as an int, which lets it be a test column without being registered as a Qt
    // metatype.
    QTest::addColumn<int>("estado");
    QTest::newRow("al dia") << QStringList{} << int(EstadoActualizacion::alDia);
    QTest::newRow("opcional") << QStringList{QStringLiteral("--version-opcional"), QStringLiteral("4")} << int(EstadoActualizacion::disponible);
    QTest::newRow("forzada") << QStringList{QStringLiteral("--version-forzada"), QStringLiteral("5")} << int(EstadoActualizacion::obligatoria);
}

void TestGatesDevApi::anunciaLaBuild()
{
    QFETCH(QStringList, args);
    QFETCH(int, estado);
    DemoApi api;
    if (const QString error = api.iniciar(args); !error.isEmpty())
        QFAIL(qPrintable(error));
    const auto info = await(api.container.read(actualizacionServiceProvider)->consultar());
    QVERIFY(info);
    // Here 3 is taken as the running build: an optional 4 is available, a forced 5 is mandatory,
    // and the default answer leaves it up to date.
    QCOMPARE(int(estadoActualizacion(info, 3)), estado);
}

void TestGatesDevApi::contratoPendienteYAceptado()
{
    DemoApi api;
    if (const QString error = api.iniciar({QStringLiteral("--contrato"), QStringLiteral("2026-03")}); !error.isEmpty())
        QFAIL(qPrintable(error));
    auto controller = api.container.read(authControllerProvider);
    // The controller first loads any stored session; login waits for that so the two do not
    // overlap.
    QVERIFY(QTest::qWaitFor([&] { return !controller->state().isLoading; }, 5000));
    await(controller->login(QStringLiteral("admin@demo.ordavio"), QStringLiteral("demo-admin")));
    QVERIFY(usuarioDe(controller->state()));
    QCOMPARE(usuarioDe(controller->state())->contratoPendiente, std::optional<QString>(QStringLiteral("2026-03")));
    // Reading the user again must keep the version pending, so the server and not just the login
    // answer reports it.
    await(controller->refrescarUsuario());
    QCOMPARE(usuarioDe(controller->state())->contratoPendiente, std::optional<QString>(QStringLiteral("2026-03")));

    // Another version is refused with a message the screen shows.
    bool rechazada = false;
    try {
        await(controller->aceptarContrato(QStringLiteral("2025-01")));
    } catch (const RequestError& e) {
        rechazada = e.statusCode() == 422 && e.body().is_object() && e.body().contains("message");
    }
    QVERIFY(rechazada);
    await(controller->aceptarContrato(QStringLiteral("2026-03")));
    QVERIFY(!usuarioDe(controller->state())->contratoPendiente);
}

void TestGatesDevApi::buildInvalidaNoArranca()
{
    const QString bin = DevApiProceso::binario();
    if (bin.isEmpty() || !QFile::exists(bin))
        QFAIL("dev_api no está compilado");
    QProcess proceso;
    proceso.start(bin, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--version-forzada"), QStringLiteral("x")});
    // A process that ignored the bad value would keep serving and this wait would run out. Exiting
    // in time with code 2 shows that the argument was refused.
    QVERIFY(proceso.waitForFinished(10000));
    QCOMPARE(proceso.exitCode(), 2);
}

QTEST_MAIN(TestGatesDevApi)
#include "tst_gates_dev_api.moc"
