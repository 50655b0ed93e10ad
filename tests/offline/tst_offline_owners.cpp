// One machine, several owners: each account in each business has its own local data and queue,
// opened at sign-in and closed at sign-out, and its queue is replayed only with its own token.

#include "offline/offline_fixture.h"
#include "support/await.h"
#include "support/dev_api_proceso.h"
#include "support/fake_api_server.h"
#include "support/memory_protected_store.h"

#include "controllers/auth_controller.h"
#include "core/offline/operaciones_pendientes.h"
#include "providers/articulos_providers.h"
#include "providers/auth_providers.h"
#include "providers/clientes_providers.h"
#include "providers/core_providers.h"
#include "providers/offline_providers.h"
#include "providers/sync_providers.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

class RedFija : public ConnectivityService {
public:
    RedFija() : ConnectivityService(SinPlataforma{}, nullptr) {}
    QCoro::Task<bool> tieneConexion() override { co_return true; }
};

// One machine: the real session, repositories and scheduler over one data folder.
struct Equipo {
    QTemporaryDir datos;
    std::shared_ptr<ApiClient> client;
    ProviderContainer container;
    // Like a screen: reads the repository again as soon as it is replaced, even while the
    // session is still changing hands.
    ProviderSubscription pantalla;

    explicit Equipo(const ApiClientSettings& ajustes) : client(std::make_shared<ApiClient>(ajustes))
    {
        container.overrideWithValue(apiClientProvider, client);
        container.overrideWithValue(protectedStoreProvider, std::shared_ptr<ProtectedStore>(std::make_shared<MemoryProtectedStore>()));
        container.overrideWithValue(appDocumentsDirectoryProvider, std::make_shared<QString>(datos.path()));
        container.overrideWithValue(connectivityServiceProvider, std::shared_ptr<ConnectivityService>(std::make_shared<RedFija>()));
    }

    std::shared_ptr<AuthController> sesion() { return container.read(authControllerProvider); }
    const UserModel* usuario() { return usuarioDe(sesion()->state()); }
    // Restores with no stored token: signed out.
    bool sinSesion()
    {
        auto s = sesion();
        return QTest::qWaitFor([s] { return !s->state().isLoading; }, 5000) && !usuarioDe(s->state());
    }
    // Signs in, choosing `negocio` when the account has several.
    bool ingresar(const QString& email, const QString& password, const QString& negocio)
    {
        await(sesion()->login(email, password));
        if (!usuario() && container.read(pendingTenantSelectionProvider)->state())
            await(sesion()->selectTenant(negocio));
        if (!pantalla.isActive())
            pantalla = container.listen(clientesRepositoryProvider, nullptr, [this] {
                try {
                    container.read(clientesRepositoryProvider);
                } catch (...) {
                    // Signed out: there is no repository to show.
                }
            });
        return usuario() != nullptr;
    }
    void salir() { await(sesion()->logout()); }
    // The first run of the signed-in owner's scheduler, which starts when it is first read;
    // empty when it ended synchronised, else how it ended.
    QString primeraCorrida()
    {
        auto sync = container.read(syncControllerProvider);
        const auto termino = [sync] {
            const SyncEstado e = sync->state().estado;
            return e != SyncEstado::desconocido && e != SyncEstado::sincronizando;
        };
        if (!QTest::qWaitFor(termino, 10000))
            return QStringLiteral("la corrida no terminó");
        return sync->state().estado == SyncEstado::sincronizado ? QString()
                                                                : QStringLiteral("error: ") + sync->state().error.value_or(QString());
    }
    // The live count of the owner's queue; -1 while it has none.
    qint64 pendientes() { return container.read(operacionesPendientesCountProvider)->state().value.value_or(-1); }
    // What the owner sees of the catalogue without a connection.
    QStringList articulosSinConexion()
    {
        auto repo = container.read(articulosRepositoryProvider);
        QStringList descripciones;
        for (const auto& a : await(repo->listar(std::nullopt)).data)
            descripciones.append(a.descripcion);
        return descripciones;
    }
    QString errorAlAbrir()
    {
        try {
            container.read(appDatabaseProvider);
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }
    QStringList archivos() const { return QDir(datos.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }
};

// The fake API of two accounts: "ana" in two businesses (she chooses), "beto" in one. Tokens
// name their account and business; the pull brings one article named after the token.
void servirCuentas(FakeApiServer& server)
{
    server.on("POST", "/login", [](const RecordedRequest& r) {
        const Json body = r.json();
        const std::string email = body.value("email", "");
        const std::string cuenta = email.substr(0, email.find('@'));
        if (cuenta == "ana" && !body.contains("tenant_id"))
            return FakeAnswer::json(Json{{"requires_tenant_selection", true},
                                         {"tenants", Json::array({Json{{"id", "t1"}, {"nombre_comercio", "Almacén Uno"}},
                                                                  Json{{"id", "t2"}, {"nombre_comercio", "Kiosco Dos"}}})}});
        const std::string negocio = body.value("tenant_id", "t1");
        const Json user{{"id", "u-" + cuenta},
                        {"name", cuenta},
                        {"email", email},
                        {"tenant", Json{{"nombre_comercio", negocio == "t1" ? "Almacén Uno" : "Kiosco Dos"}}}};
        return FakeAnswer::json(Json{{"token", "tok-" + cuenta + "-" + negocio}, {"user", user}});
    });
    server.on("POST", "/logout", FakeAnswer::json(Json::object()));
    server.on("GET", "/sync/pull", [](const RecordedRequest& r) {
        const std::string token = r.header("authorization").mid(7).toStdString();
        const Json articulo{{"id", "art-" + token}, {"descripcion", "Artículo de " + token}, {"precio_costo", 100}, {"precio_venta", 200}};
        return FakeAnswer::json(Json{{"server_time", "2026-03-02T12:00:00Z"}, {"changes", Json{{"articulos", Json::array({articulo})}}}});
    });
    // No connection for the screens (the offline paths), the replay goes through.
    server.on("GET", "/articulos", FakeAnswer::closeConnection());
    server.on("POST", "/clientes", [](const RecordedRequest& r) {
        return r.json().contains("id") ? FakeAnswer::json(201, Json{{"id", r.json().at("id")}}) : FakeAnswer::closeConnection();
    });
}

// The replayed customers (their payload carries the local id), as "name with token".
QStringList reproducidos(const FakeApiServer& server)
{
    QStringList out;
    for (const auto& r : server.requestsTo("POST", "/clientes"))
        if (r.json().contains("id"))
            out.append(QString::fromStdString(r.json().value("nombre", "")) + QStringLiteral(" con ") +
                       QString::fromLatin1(r.header("authorization")));
    return out;
}

} // namespace

class TstOfflineOwners : public QObject {
    Q_OBJECT

private slots:
    // No id or business name shapes the path, and no two owners share a folder.
    void carpetaPorPropietario()
    {
        const QList<PropietarioLocal> propietarios = {
            {QStringLiteral("u1"), QStringLiteral("Almacén")},
            {QStringLiteral("u1"), QStringLiteral("Kiosco")},
            {QStringLiteral("u2"), QStringLiteral("Almacén")},
            {QStringLiteral("a"), QStringLiteral("bc")},
            {QStringLiteral("ab"), QStringLiteral("c")},
            {QStringLiteral("u1"), std::nullopt},
            {QStringLiteral("u1"), QString()},
            {QStringLiteral("../.."), QStringLiteral("/etc/passwd")},
            {QStringLiteral("u1:7:Almacén"), std::nullopt},
        };
        static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
        QSet<QString> carpetas;
        for (const auto& p : propietarios) {
            QVERIFY2(hex.match(p.carpeta()).hasMatch(), qPrintable(p.carpeta()));
            carpetas.insert(p.carpeta());
        }
        QCOMPARE(carpetas.size(), propietarios.size());
    }

    // Nobody signed in: no file is opened. Signing in opens the owner's file; another business
    // or signing out closes it, and nothing is opened again until somebody signs in.
    void abreAlIngresarYCierraAlSalir()
    {
        FakeApiServer server;
        servirCuentas(server);
        Equipo e(server.clientSettings());
        QVERIFY(e.sinSesion());
        QVERIFY(e.errorAlAbrir().contains(QStringLiteral("No hay ninguna sesión iniciada")));
        QTRY_COMPARE(e.pendientes(), 0);
        e.container.read(syncControllerProvider);
        QCoreApplication::processEvents();
        QCOMPARE(e.archivos(), QStringList());

        QVERIFY(e.ingresar(QStringLiteral("ana@ejemplo.com"), QStringLiteral("clave"), QStringLiteral("t1")));
        auto db = e.container.read(appDatabaseProvider);
        const PropietarioLocal ana{QStringLiteral("u-ana"), QStringLiteral("Almacén Uno")};
        QCOMPARE(db->path(), QDir(e.datos.filePath(ana.carpeta())).filePath(AppDatabase::fileName()));
        await(encolarOperacion(*db, TipoOperacion::crearCliente, QStringLiteral("c-1"), QDateTime::currentDateTimeUtc(),
                               Json{{"nombre", "Rosa"}}));
        QTRY_COMPARE(e.pendientes(), 1);

        // The same account now in another business (the session's user object says so).
        server.on("GET", "/me", FakeAnswer::json(Json{{"id", "u-ana"}, {"name", "ana"}, {"email", "ana@ejemplo.com"},
                                                      {"tenant", Json{{"nombre_comercio", "Kiosco Dos"}}}}));
        await(e.sesion()->refrescarUsuario());
        QVERIFY(db->isClosed());
        auto otra = e.container.read(appDatabaseProvider);
        QCOMPARE(otra->path(),
                 QDir(e.datos.filePath(PropietarioLocal{QStringLiteral("u-ana"), QStringLiteral("Kiosco Dos")}.carpeta()))
                     .filePath(AppDatabase::fileName()));
        QTRY_COMPARE(e.pendientes(), 0);

        e.salir();
        QVERIFY(otra->isClosed());
        QVERIFY(e.errorAlAbrir().contains(QStringLiteral("No hay ninguna sesión iniciada")));
        QTRY_COMPARE(e.pendientes(), 0);
        QCOMPARE(e.archivos().size(), 2);
    }

    void cadaPropietarioVeSoloLoSuyo_data()
    {
        QTest::addColumn<QString>("emailA");
        QTest::addColumn<QString>("negocioA");
        QTest::addColumn<QString>("emailB");
        QTest::addColumn<QString>("negocioB");
        QTest::addColumn<QByteArray>("tokenA");
        QTest::addColumn<QByteArray>("tokenB");
        QTest::newRow("otro negocio de la misma cuenta")
            << "ana@ejemplo.com" << "t1" << "ana@ejemplo.com" << "t2" << QByteArray("tok-ana-t1") << QByteArray("tok-ana-t2");
        QTest::newRow("otra cuenta del mismo negocio")
            << "ana@ejemplo.com" << "t1" << "beto@ejemplo.com" << "t1" << QByteArray("tok-ana-t1") << QByteArray("tok-beto-t1");
    }

    // Rows, catalogue and queue of one owner are not seen by the other; each queue is replayed
    // only when its owner signs in again, with that owner's token.
    void cadaPropietarioVeSoloLoSuyo()
    {
        QFETCH(QString, emailA);
        QFETCH(QString, negocioA);
        QFETCH(QString, emailB);
        QFETCH(QString, negocioB);
        QFETCH(QByteArray, tokenA);
        QFETCH(QByteArray, tokenB);
        FakeApiServer server;
        servirCuentas(server);
        Equipo e(server.clientSettings());
        QVERIFY(e.sinSesion());
        const auto ingresarA = [&] { return e.ingresar(emailA, QStringLiteral("clave"), negocioA); };
        const auto ingresarB = [&] { return e.ingresar(emailB, QStringLiteral("clave"), negocioB); };
        const auto crearCliente = [&](const char* nombre) {
            await(e.container.read(clientesRepositoryProvider)->crear(Json{{"nombre", nombre}}));
        };
        const QString deA = QStringLiteral("Artículo de ") + QString::fromLatin1(tokenA);
        const QString deB = QStringLiteral("Artículo de ") + QString::fromLatin1(tokenB);

        QVERIFY(ingresarA());
        QCOMPARE(e.primeraCorrida(), QString());
        QCOMPARE(e.articulosSinConexion(), QStringList{deA});
        crearCliente("Cliente de A");
        QTRY_COMPARE(e.pendientes(), 1);
        e.salir();

        QVERIFY(ingresarB());
        QCOMPARE(e.primeraCorrida(), QString());
        QTRY_COMPARE(e.pendientes(), 0);
        QCOMPARE(e.articulosSinConexion(), QStringList{deB});
        QCOMPARE(reproducidos(server), QStringList());
        crearCliente("Cliente de B");
        QTRY_COMPARE(e.pendientes(), 1);
        e.salir();

        QVERIFY(ingresarA());
        QCOMPARE(e.primeraCorrida(), QString());
        QTRY_COMPARE(e.pendientes(), 0);
        QCOMPARE(e.articulosSinConexion(), QStringList{deA});
        const QString aConSuToken = QStringLiteral("Cliente de A con Bearer ") + QString::fromLatin1(tokenA);
        QCOMPARE(reproducidos(server), QStringList{aConSuToken});
        e.salir();

        QVERIFY(ingresarB());
        QCOMPARE(e.primeraCorrida(), QString());
        QTRY_COMPARE(e.pendientes(), 0);
        QCOMPARE(reproducidos(server),
                 (QStringList{aConSuToken, QStringLiteral("Cliente de B con Bearer ") + QString::fromLatin1(tokenB)}));
    }

    // Against the stand-in API: a customer queued in one business reaches that business, and
    // only when its account signs in to it again.
    void colaDeUnNegocioLlegaASuNegocio()
    {
        DevApiProceso api;
        const QString fallo = api.iniciar();
        if (!fallo.isEmpty())
            QSKIP(qPrintable(fallo));
        ApiClientSettings ajustes;
        ajustes.baseUrl = api.base;
        ajustes.connectTimeout = std::chrono::milliseconds(5000);
        ajustes.receiveTimeout = std::chrono::milliseconds(5000);
        Equipo e(ajustes);
        QVERIFY(e.sinSesion());
        const auto ingresar = [&](const char* negocio) {
            return e.ingresar(QStringLiteral("dos@demo.ordavio"), QStringLiteral("demo-dos"), QString::fromLatin1(negocio));
        };
        const auto clientesLlamados = [&](const char* nombre) {
            const QueryParams query{{QStringLiteral("search"), QString::fromUtf8(nombre)}};
            return await(e.client->get(QStringLiteral("/clientes"), query)).data.at("data").size();
        };

        QVERIFY(ingresar("t-2"));
        QCOMPARE(e.primeraCorrida(), QString());
        auto kiosco = e.container.read(appDatabaseProvider);
        QVERIFY(!consulta(*kiosco, QStringLiteral("SELECT id FROM local_articulos")).empty());
        const QDateTime ahora = QDateTime::currentDateTimeUtc();
        await(encolarOperacion(*kiosco, TipoOperacion::crearCliente, QStringLiteral("cli-kiosco"), ahora,
                               payloadConIdentidad(Json{{"nombre", "Rosa del Kiosco"}}, QStringLiteral("cli-kiosco"), ahora)));
        QTRY_COMPARE(e.pendientes(), 1);
        e.salir();

        QVERIFY(ingresar("t-3"));
        QCOMPARE(e.primeraCorrida(), QString());
        QTRY_COMPARE(e.pendientes(), 0);
        QCOMPARE(clientesLlamados("Rosa del Kiosco"), size_t(0));
        e.salir();

        QVERIFY(ingresar("t-2"));
        QCOMPARE(e.primeraCorrida(), QString());
        QTRY_COMPARE(e.pendientes(), 0);
        QCOMPARE(clientesLlamados("Rosa del Kiosco"), size_t(1));
        e.salir();

        QVERIFY(ingresar("t-3"));
        QCOMPARE(clientesLlamados("Rosa del Kiosco"), size_t(0));
    }
};

QTEST_MAIN(TstOfflineOwners)
#include "tst_offline_owners.moc"
