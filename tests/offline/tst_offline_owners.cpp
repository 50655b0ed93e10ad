// One computer, several accounts and businesses: every account of a business opens that
// business's one local database, so a queue left by one cashier is replayed by whoever signs in
// next for the same shop, also after a rename; an account of another business never sees it.

#include "offline/offline_fixture.h"
#include "support/await.h"
#include "support/dev_api_proceso.h"
#include "support/fake_api_server.h"
#include "support/memory_protected_store.h"
#include "support/proxy_con_fallas.h"

#include "controllers/auth_controller.h"
#include "core/offline/operaciones_pendientes.h"
#include "providers/articulos_providers.h"
#include "providers/auth_providers.h"
#include "providers/clientes_providers.h"
#include "providers/core_providers.h"
#include "providers/offline_providers.h"
#include "providers/sync_providers.h"
#include "providers/tenant_providers.h"
#include "services/tenant_repository.h"

#include <QDir>
#include <QTest>
#include <QUuid>

namespace {

class RedFija : public ConnectivityService {
public:
    RedFija() : ConnectivityService(SinPlataforma{}, nullptr) {}
    QCoro::Task<bool> tieneConexion() override { co_return true; }
};

// One computer: its data folder and its protected store outlive each run of the application.
struct Maquina {
    QTemporaryDir datos;
    std::shared_ptr<MemoryProtectedStore> llavero = std::make_shared<MemoryProtectedStore>();

    QStringList archivos() const { return QDir(datos.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }
    QStringList negocios() const
    {
        return QDir(datos.filePath(QStringLiteral("negocios"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }
};

// One run of the application: the real session, repositories and scheduler.
struct Equipo {
    Maquina& maquina;
    std::shared_ptr<ApiClient> client;
    ProviderContainer container;
    // Like a screen: reads the repository again as soon as it is replaced, even while the
    // session is still changing hands.
    ProviderSubscription pantalla;

    Equipo(Maquina& m, const ApiClientSettings& ajustes) : maquina(m), client(std::make_shared<ApiClient>(ajustes))
    {
        container.overrideWithValue(apiClientProvider, client);
        container.overrideWithValue(protectedStoreProvider, std::shared_ptr<ProtectedStore>(m.llavero));
        container.overrideWithValue(appDocumentsDirectoryProvider, std::make_shared<QString>(m.datos.path()));
        container.overrideWithValue(connectivityServiceProvider, std::shared_ptr<ConnectivityService>(std::make_shared<RedFija>()));
    }

    std::shared_ptr<AuthController> sesion() { return container.read(authControllerProvider); }
    const UserModel* usuario() { return usuarioDe(sesion()->state()); }
    // The restore from the stored token has ended; the user it gave, if any.
    const UserModel* restaurado()
    {
        auto s = sesion();
        return QTest::qWaitFor([s] { return !s->state().isLoading; }, 5000) ? usuario() : nullptr;
    }
    bool sinSesion() { return !restaurado() && !sesion()->state().isLoading; }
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
    // A customer saved without a connection, as the customer repository queues it.
    void encolarCliente(const char* nombre)
    {
        auto db = container.read(appDatabaseProvider);
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QDateTime ahora = QDateTime::currentDateTimeUtc();
        await(encolarOperacion(*db, TipoOperacion::crearCliente, id, ahora, payloadConIdentidad(Json{{"nombre", nombre}}, id, ahora)));
    }
    // A cash sale of one unit of `articulo`, saved without a connection as the checkout queues it.
    void encolarVenta(const QString& id, const char* articulo)
    {
        auto db = container.read(appDatabaseProvider);
        const QDateTime ahora = QDateTime::currentDateTimeUtc();
        const Json venta{{"tipo_comprobante", "X"},
                         {"forma_pago", "efectivo"},
                         {"items", Json::array({Json{{"articulo_id", articulo}, {"cantidad", 1}}})}};
        await(encolarOperacion(*db, TipoOperacion::crearVenta, id, ahora, payloadConIdentidad(venta, id, ahora)));
    }
    // The first run of the session's scheduler, which starts when it is first read; empty when
    // it ended synchronised, else how it ended.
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
    // The live count of the business's queue; -1 while it has none.
    qint64 pendientes() { return container.read(operacionesPendientesCountProvider)->state().value.value_or(-1); }
    // What the session sees of the catalogue without a connection.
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
};

// The fake API: "ana" in two businesses (she chooses), "beto" in the first of them, "carla" in a
// third, "eva" in two others, one of them with the name of ana's second. The user carries the
// business id; tokens name their account and business; the pull brings one article named after
// the business.
void servirCuentas(FakeApiServer& server)
{
    server.on("POST", "/login", [](const RecordedRequest& r) {
        static const std::map<std::string, std::vector<std::string>> negocios{
            {"ana", {"t1", "t2"}}, {"beto", {"t1"}}, {"carla", {"t3"}}, {"eva", {"t4", "t5"}}};
        static const std::map<std::string, std::string> nombres{
            {"t1", "Almacén Uno"}, {"t2", "Kiosco Dos"}, {"t3", "Librería Tres"}, {"t4", "Kiosco Dos"}, {"t5", "Vivero Cinco"}};
        const Json body = r.json();
        const std::string email = body.value("email", "");
        const std::string cuenta = email.substr(0, email.find('@'));
        const auto& suyos = negocios.at(cuenta);
        if (suyos.size() > 1 && !body.contains("tenant_id")) {
            Json tenants = Json::array();
            for (const auto& t : suyos)
                tenants.push_back(Json{{"id", t}, {"nombre_comercio", nombres.at(t)}});
            return FakeAnswer::json(Json{{"requires_tenant_selection", true}, {"tenants", tenants}});
        }
        const std::string negocio = body.value("tenant_id", suyos.front());
        const Json user{{"id", "u-" + cuenta},
                        {"name", cuenta},
                        {"email", email},
                        {"tenant", Json{{"id", negocio}, {"nombre_comercio", nombres.at(negocio)}}}};
        return FakeAnswer::json(Json{{"token", "tok-" + cuenta + "-" + negocio}, {"user", user}});
    });
    server.on("POST", "/logout", FakeAnswer::json(Json::object()));
    server.on("GET", "/sync/pull", [](const RecordedRequest& r) {
        const QByteArray token = r.header("authorization");
        const std::string negocio = token.mid(token.lastIndexOf('-') + 1).toStdString();
        const Json articulo{{"id", "art-" + negocio}, {"descripcion", "Artículo de " + negocio}, {"precio_costo", 100}, {"precio_venta", 200}};
        return FakeAnswer::json(Json{{"server_time", "2026-03-02T12:00:00Z"}, {"changes", Json{{"articulos", Json::array({articulo})}}}});
    });
    // No connection for the screens (the offline paths); the replay goes through.
    server.on("GET", "/articulos", FakeAnswer::closeConnection());
    server.on("POST", "/clientes", [](const RecordedRequest& r) { return FakeAnswer::json(201, Json{{"id", r.json().at("id")}}); });
}

// The replayed customers, as "name con token".
QStringList reproducidos(const FakeApiServer& server)
{
    QStringList out;
    for (const auto& r : server.requestsTo("POST", "/clientes"))
        out.append(QString::fromStdString(r.json().value("nombre", "")) + QStringLiteral(" con ") + QString::fromLatin1(r.header("authorization")));
    return out;
}

QString email(const char* cuenta)
{
    return QString::fromLatin1(cuenta) + QStringLiteral("@ejemplo.com");
}

// Settings for a client of dev_api.
ApiClientSettings ajustesDe(const DevApiProceso& api)
{
    ApiClientSettings ajustes;
    ajustes.baseUrl = api.base;
    ajustes.connectTimeout = std::chrono::milliseconds(5000);
    ajustes.receiveTimeout = std::chrono::milliseconds(5000);
    return ajustes;
}

// How many customers of that name the business of `client` has on dev_api.
size_t clientesLlamados(ApiClient& client, const char* nombre)
{
    const QueryParams query{{QStringLiteral("search"), QString::fromUtf8(nombre)}};
    return await(client.get(QStringLiteral("/clientes"), query)).data.at("data").size();
}

// Whether the business of `client` holds the sale `id` on dev_api.
bool tieneVenta(ApiClient& client, const QString& id)
{
    try {
        await(client.get(QStringLiteral("/ventas/") + id));
        return true;
    } catch (const RequestError& e) {
        if (e.statusCode() == 404)
            return false;
        throw;
    }
}

// dev_api, and a computer running the application against it when it started.
struct ConDevApi {
    DevApiProceso api;
    QString fallo = api.iniciar();
    Maquina m;
    std::unique_ptr<Equipo> e = fallo.isEmpty() ? std::make_unique<Equipo>(m, ajustesDe(api)) : nullptr;
};

} // namespace

class TstOfflineOwners : public QObject {
    Q_OBJECT

private slots:
    // Nobody signed in: no file is opened. Signing in opens the business's file; a new business
    // name under the same session is a rename and keeps it open with its queue; signing out
    // closes it, and nothing is opened again until somebody signs in.
    void abreAlIngresarYCierraAlSalir()
    {
        FakeApiServer server;
        servirCuentas(server);
        Maquina m;
        Equipo e(m, server.clientSettings());
        QVERIFY(e.sinSesion());
        QVERIFY(e.errorAlAbrir().contains(QStringLiteral("No hay ninguna sesión iniciada")));
        QTRY_COMPARE(e.pendientes(), 0);
        e.container.read(syncControllerProvider);
        QCoreApplication::processEvents();
        QCOMPARE(m.archivos(), QStringList());

        QVERIFY(e.ingresar(email("ana"), QStringLiteral("clave"), QStringLiteral("t1")));
        auto db = e.container.read(appDatabaseProvider);
        QCOMPARE(m.negocios().size(), 1);
        QCOMPARE(db->path(), QDir(m.datos.filePath(QStringLiteral("negocios/") + m.negocios().front())).filePath(AppDatabase::fileName()));
        e.encolarCliente("Rosa");
        QTRY_COMPARE(e.pendientes(), 1);

        server.on("GET", "/me", FakeAnswer::json(Json{{"id", "u-ana"}, {"name", "ana"}, {"email", "ana@ejemplo.com"},
                                                      {"tenant", Json{{"id", "t1"}, {"nombre_comercio", "Almacén Uno Renombrado"}}}}));
        await(e.sesion()->refrescarUsuario());
        QCOMPARE(*e.usuario()->nombreComercio, QStringLiteral("Almacén Uno Renombrado"));
        QVERIFY(!db->isClosed());
        QCOMPARE(e.container.read(appDatabaseProvider), db);
        QCOMPARE(e.pendientes(), 1);

        e.salir();
        QVERIFY(db->isClosed());
        QVERIFY(e.errorAlAbrir().contains(QStringLiteral("No hay ninguna sesión iniciada")));
        QTRY_COMPARE(e.pendientes(), 0);
        QCOMPARE(m.archivos(), QStringList{QStringLiteral("negocios")});
        QCOMPARE(m.negocios().size(), 1);
    }

    // Shift change: what one cashier queued is seen and replayed, once, by the next cashier of
    // the same business, who chose it among her two; the first cashier finds nothing left.
    void cambioDeTurno()
    {
        FakeApiServer server;
        servirCuentas(server);
        Maquina m;
        Equipo e(m, server.clientSettings());
        QVERIFY(e.sinSesion());

        QVERIFY(e.ingresar(email("beto"), QStringLiteral("clave"), {}));
        QCOMPARE(e.primeraCorrida(), QString());
        e.encolarCliente("Rosa");
        QTRY_COMPARE(e.pendientes(), 1);
        e.salir();

        QVERIFY(e.ingresar(email("ana"), QStringLiteral("clave"), QStringLiteral("t1")));
        QTRY_COMPARE(e.pendientes(), 1);
        QCOMPARE(e.primeraCorrida(), QString());
        QTRY_COMPARE(e.pendientes(), 0);
        QCOMPARE(reproducidos(server), QStringList{QStringLiteral("Rosa con Bearer tok-ana-t1")});
        QCOMPARE(e.articulosSinConexion(), QStringList{QStringLiteral("Artículo de t1")});
        e.salir();

        QVERIFY(e.ingresar(email("beto"), QStringLiteral("clave"), {}));
        QCOMPARE(e.primeraCorrida(), QString());
        QTRY_COMPARE(e.pendientes(), 0);
        QCOMPARE(reproducidos(server).size(), 1);
        QCOMPARE(m.negocios().size(), 1);
    }

    void otroNegocioNiLaVeNiLaEnvia_data()
    {
        QTest::addColumn<QString>("cuentaA");
        QTest::addColumn<QString>("negocioA");
        QTest::addColumn<QString>("cuentaB");
        QTest::addColumn<QString>("negocioB");
        QTest::newRow("otro negocio de la misma cuenta") << "ana" << "t1" << "ana" << "t2";
        QTest::newRow("una cuenta de otro negocio") << "beto" << "t1" << "carla" << "t3";
        QTest::newRow("otro negocio del mismo nombre, elegido") << "ana" << "t2" << "eva" << "t4";
    }

    // Rows, catalogue and queue of one business are not seen from the other; each queue is
    // replayed only when its business signs in again, with that business's token.
    void otroNegocioNiLaVeNiLaEnvia()
    {
        QFETCH(QString, cuentaA);
        QFETCH(QString, negocioA);
        QFETCH(QString, cuentaB);
        QFETCH(QString, negocioB);
        FakeApiServer server;
        servirCuentas(server);
        Maquina m;
        Equipo e(m, server.clientSettings());
        QVERIFY(e.sinSesion());
        const auto ingresarA = [&] { return e.ingresar(cuentaA + QStringLiteral("@x"), QStringLiteral("clave"), negocioA); };
        const auto ingresarB = [&] { return e.ingresar(cuentaB + QStringLiteral("@x"), QStringLiteral("clave"), negocioB); };
        const QString tokenA = QStringLiteral("Bearer tok-%1-%2").arg(cuentaA, negocioA);
        const QString tokenB = QStringLiteral("Bearer tok-%1-%2").arg(cuentaB, negocioB);
        const QString deA = QStringLiteral("Artículo de ") + negocioA;
        const QString deB = QStringLiteral("Artículo de ") + negocioB;

        QVERIFY(ingresarA());
        QCOMPARE(e.primeraCorrida(), QString());
        QCOMPARE(e.articulosSinConexion(), QStringList{deA});
        e.encolarCliente("Cliente de A");
        QTRY_COMPARE(e.pendientes(), 1);
        e.salir();

        QVERIFY(ingresarB());
        QCOMPARE(e.primeraCorrida(), QString());
        QTRY_COMPARE(e.pendientes(), 0);
        QCOMPARE(e.articulosSinConexion(), QStringList{deB});
        QCOMPARE(reproducidos(server), QStringList());
        e.encolarCliente("Cliente de B");
        QTRY_COMPARE(e.pendientes(), 1);
        e.salir();

        QVERIFY(ingresarA());
        QCOMPARE(e.primeraCorrida(), QString());
        QTRY_COMPARE(e.pendientes(), 0);
        QCOMPARE(e.articulosSinConexion(), QStringList{deA});
        const QString aConSuToken = QStringLiteral("Cliente de A con ") + tokenA;
        QCOMPARE(reproducidos(server), QStringList{aConSuToken});
        e.salir();

        QVERIFY(ingresarB());
        QCOMPARE(e.primeraCorrida(), QString());
        QTRY_COMPARE(e.pendientes(), 0);
        QCOMPARE(reproducidos(server), (QStringList{aConSuToken, QStringLiteral("Cliente de B con ") + tokenB}));
        QCOMPARE(m.negocios().size(), 2);
    }

    // The folders of the older per-account layout: two accounts of one business, each with its
    // queue. Each is carried into the business's folder at that account's first sign-in and
    // replayed once; nothing of them stays behind.
    void carpetasPorCuentaSeTraen()
    {
        FakeApiServer server;
        servirCuentas(server);
        Maquina m;
        const QDateTime antes = QDateTime::currentDateTimeUtc().addSecs(-3600);
        const auto dejarCola = [&](const char* usuario, const char* nombre) {
            AppDatabase vieja(carpetaPorCuenta(m.datos.path(), QString::fromLatin1(usuario), QStringLiteral("Almacén Uno")));
            const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            await(encolarOperacion(vieja, TipoOperacion::crearCliente, id, antes, payloadConIdentidad(Json{{"nombre", nombre}}, id, antes)));
        };
        dejarCola("u-beto", "de beto");
        dejarCola("u-ana", "de ana");
        QCOMPARE(m.archivos().size(), 2);
        Equipo e(m, server.clientSettings());
        QVERIFY(e.sinSesion());

        QVERIFY(e.ingresar(email("beto"), QStringLiteral("clave"), {}));
        QTRY_COMPARE(e.pendientes(), 1);
        QCOMPARE(e.primeraCorrida(), QString());
        QTRY_COMPARE(e.pendientes(), 0);
        e.salir();

        QVERIFY(e.ingresar(email("ana"), QStringLiteral("clave"), QStringLiteral("t1")));
        QTRY_COMPARE(e.pendientes(), 1);
        QCOMPARE(e.primeraCorrida(), QString());
        QTRY_COMPARE(e.pendientes(), 0);
        QCOMPARE(reproducidos(server),
                 (QStringList{QStringLiteral("de beto con Bearer tok-beto-t1"), QStringLiteral("de ana con Bearer tok-ana-t1")}));
        e.salir();
        QCOMPARE(m.archivos(), QStringList{QStringLiteral("negocios")});
        QCOMPARE(m.negocios().size(), 1);
    }

    // Against the stand-in API: a customer queued in one business reaches that business, and
    // only when it is signed in to again.
    void colaDeUnNegocioLlegaASuNegocio()
    {
        ConDevApi d;
        if (!d.fallo.isEmpty())
            QSKIP(qPrintable(d.fallo));
        Equipo& e = *d.e;
        QVERIFY(e.sinSesion());
        const auto ingresar = [&](const char* negocio) {
            return e.ingresar(QStringLiteral("dos@demo.ordavio"), QStringLiteral("demo-dos"), QString::fromLatin1(negocio));
        };

        QVERIFY(ingresar("t-2"));
        QCOMPARE(e.primeraCorrida(), QString());
        QVERIFY(!consulta(*e.container.read(appDatabaseProvider), QStringLiteral("SELECT id FROM local_articulos")).empty());
        e.encolarCliente("Rosa del Kiosco");
        QTRY_COMPARE(e.pendientes(), 1);
        e.salir();

        QVERIFY(ingresar("t-3"));
        QCOMPARE(e.primeraCorrida(), QString());
        QTRY_COMPARE(e.pendientes(), 0);
        QCOMPARE(clientesLlamados(*e.client, "Rosa del Kiosco"), size_t(0));
        e.salir();

        QVERIFY(ingresar("t-2"));
        QCOMPARE(e.primeraCorrida(), QString());
        QTRY_COMPARE(e.pendientes(), 0);
        QCOMPARE(clientesLlamados(*e.client, "Rosa del Kiosco"), size_t(1));
        e.salir();

        QVERIFY(ingresar("t-3"));
        QCOMPARE(clientesLlamados(*e.client, "Rosa del Kiosco"), size_t(0));
    }

    // Against the stand-in API: the administrator queues a customer and signs out; the employee
    // of the same shop signs in when the network is back and the customer reaches the shop once.
    void cambioDeTurnoEnDevApi()
    {
        ConDevApi d;
        if (!d.fallo.isEmpty())
            QSKIP(qPrintable(d.fallo));
        Equipo& e = *d.e;
        QVERIFY(e.sinSesion());

        QVERIFY(e.ingresar(QStringLiteral("admin@demo.ordavio"), QStringLiteral("demo-admin"), {}));
        e.encolarCliente("Rosa del turno mañana");
        QTRY_COMPARE(e.pendientes(), 1);
        e.salir();

        QVERIFY(e.ingresar(QStringLiteral("empleado@demo.ordavio"), QStringLiteral("demo-empleado"), {}));
        QTRY_COMPARE(e.pendientes(), 1);
        QCOMPARE(e.primeraCorrida(), QString());
        QTRY_COMPARE(e.pendientes(), 0);
        e.salir();

        QVERIFY(e.ingresar(QStringLiteral("admin@demo.ordavio"), QStringLiteral("demo-admin"), {}));
        QCOMPARE(e.primeraCorrida(), QString());
        QCOMPARE(clientesLlamados(*e.client, "Rosa del turno mañana"), size_t(1));
        QCOMPARE(d.m.negocios().size(), 1);
    }

    // Against the stand-in API: another business registered under the demo shop's name. A sale the
    // demo shop's cashier queued is neither seen nor sent by that business's account on the same
    // computer; it reaches the demo shop once when its cashier signs in again.
    void otroNegocioDelMismoNombreNoEnviaLaVenta()
    {
        DevApiProceso api;
        const QString fallo = api.iniciar();
        if (!fallo.isEmpty())
            QSKIP(qPrintable(fallo));
        ProxyConFallas proxy(quint16(api.base.port()), [](const QByteArray&, const QByteArray&) { return ProxyConFallas::Paso::pasar; });
        ApiClientSettings ajustes = ajustesDe(api);
        ajustes.baseUrl = proxy.base();
        Maquina m;
        Equipo e(m, ajustes);
        QVERIFY(e.sinSesion());
        const QString demo = QStringLiteral("Almacén Don Demo");
        await(api.cliente(ajustesDe(api))
                  ->post(QStringLiteral("/register"),
                         Json{{"nombre_comercio", json::of(demo)}, {"titular", "Otra Titular"}, {"rubro", "Almacén"},
                              {"direccion", "Calle Falsa 2"}, {"cuit", "27-12345678-4"}, {"condicion_iva", "monotributo"},
                              {"telefono_contacto", "1100000000"}, {"name", "Otra Dueña"}, {"email", "otra@almacen.test"},
                              {"password", "otra-clave"}, {"password_confirmation", "otra-clave"}}));
        const QString venta = QStringLiteral("ven-sin-conexion-1");
        const auto cajero = [&] { return e.ingresar(QStringLiteral("empleado@demo.ordavio"), QStringLiteral("demo-empleado"), {}); };

        QVERIFY(cajero());
        e.encolarVenta(venta, "art-1");
        QTRY_COMPARE(e.pendientes(), 1);
        e.salir();

        QVERIFY(e.ingresar(QStringLiteral("otra@almacen.test"), QStringLiteral("otra-clave"), {}));
        QCOMPARE(*e.usuario()->nombreComercio, demo);
        QCOMPARE(e.primeraCorrida(), QString());
        QTRY_COMPARE(e.pendientes(), 0);
        QCOMPARE(proxy.veces("POST", "/api/ventas"), 0);
        QVERIFY(!tieneVenta(*e.client, venta));
        e.salir();

        QVERIFY(cajero());
        QTRY_COMPARE(e.pendientes(), 1);
        QCOMPARE(e.primeraCorrida(), QString());
        QTRY_COMPARE(e.pendientes(), 0);
        QCOMPARE(proxy.veces("POST", "/api/ventas"), 1);
        QVERIFY(tieneVenta(*e.client, venta));
        QCOMPARE(m.negocios().size(), 2);
    }

    void renombradoSigueConSuCola_data()
    {
        QTest::addColumn<QString>("donde");
        QTest::newRow("aquí") << "aquí";
        QTest::newRow("en otro equipo") << "otro equipo";
        QTest::newRow("en otro equipo con la aplicación cerrada") << "cerrada";
        QTest::newRow("en otro equipo con la sesión cerrada") << "salió";
        QTest::newRow("en otro equipo con la sesión cerrada, cambio de turno") << "turno";
    }

    // Against the stand-in API: a customer queued before the business is renamed stays in the
    // business's one database and reaches the shop once, whether the rename was made here (the
    // profile's save and refresh), on another computer and seen at the next refresh, while the
    // application was closed and seen when the stored session is restored, or while nobody was
    // signed in and seen at the next sign-in, of the same cashier or of the next one.
    void renombradoSigueConSuCola()
    {
        QFETCH(QString, donde);
        ConDevApi d;
        if (!d.fallo.isEmpty())
            QSKIP(qPrintable(d.fallo));
        DevApiProceso& api = d.api;
        Maquina& m = d.m;
        auto& e = d.e;
        const QString nuevo = QStringLiteral("Almacén Don Demo Renombrado");
        const auto renombrarEnOtroEquipo = [&] {
            auto otro = api.cliente(ajustesDe(api));
            DevApiProceso::ingresar(*otro);
            await(otro->put(QStringLiteral("/tenant"), Json{{"nombre_comercio", json::of(nuevo)}}));
        };
        QVERIFY(e->sinSesion());
        QVERIFY(e->ingresar(QStringLiteral("admin@demo.ordavio"), QStringLiteral("demo-admin"), {}));
        auto db = e->container.read(appDatabaseProvider);
        e->encolarCliente("Rosa antes del cambio");
        QTRY_COMPARE(e->pendientes(), 1);

        if (donde == QLatin1String("aquí")) {
            await(e->container.read(tenantRepositoryProvider)->actualizarNombre(nuevo));
            await(e->sesion()->refrescarUsuario());
        } else if (donde == QLatin1String("otro equipo")) {
            renombrarEnOtroEquipo();
            await(e->sesion()->refrescarUsuario());
        } else if (donde == QLatin1String("cerrada")) {
            db.reset();
            e.reset();
            renombrarEnOtroEquipo();
            e = std::make_unique<Equipo>(m, ajustesDe(api));
            QVERIFY(e->restaurado());
        } else {
            e->salir();
            db.reset();
            renombrarEnOtroEquipo();
            if (donde == QLatin1String("turno"))
                QVERIFY(e->ingresar(QStringLiteral("empleado@demo.ordavio"), QStringLiteral("demo-empleado"), {}));
            else
                QVERIFY(e->ingresar(QStringLiteral("admin@demo.ordavio"), QStringLiteral("demo-admin"), {}));
        }
        QCOMPARE(*e->usuario()->nombreComercio, nuevo);
        if (db) {
            QVERIFY(!db->isClosed());
            QCOMPARE(e->container.read(appDatabaseProvider), db);
        }
        QTRY_COMPARE(e->pendientes(), 1);
        QCOMPARE(e->primeraCorrida(), QString());
        QTRY_COMPARE(e->pendientes(), 0);
        QCOMPARE(clientesLlamados(*e->client, "Rosa antes del cambio"), size_t(1));
        QCOMPARE(m.negocios().size(), 1);

        // Another account of the renamed shop, after a shift change, finds the same folder.
        e->salir();
        QVERIFY(e->ingresar(QStringLiteral("empleado@demo.ordavio"), QStringLiteral("demo-empleado"), {}));
        e->encolarCliente("Rosa del empleado");
        QCOMPARE(m.negocios().size(), 1);
    }
};

QTEST_MAIN(TstOfflineOwners)
#include "tst_offline_owners.moc"
