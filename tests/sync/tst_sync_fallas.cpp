// Offline work replayed against the stand-in API process through a proxy that fails on purpose:
// connections dropped before and after the request reaches the server, answers cut short, and
// 500 and 429 answered by the proxy itself. Run after run, nothing is lost or created twice, and
// no run that left operations waiting says "Sincronizado".

#include "offline/offline_fixture.h"
#include "support/await.h"
#include "support/dev_api_proceso.h"
#include "support/memory_protected_store.h"

#include "controllers/sync_controller.h"
#include "core/network/api_client.h"
#include "core/offline/operaciones_pendientes.h"
#include "core/offline/sync_service.h"
#include "providers/sync_providers.h"
#include "services/secure_storage_service.h"
#include "services/sync_api_service.h"

#include <QHash>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

enum class Paso { pasar, cortarAntes, cortarDespues, cabeceraCortada, cuerpoCortado, propio500, propio429 };

// The length of the first whole HTTP message in `datos` (head and Content-Length body), or -1.
qsizetype largoDeMensaje(const QByteArray& datos)
{
    const qsizetype fin = datos.indexOf("\r\n\r\n");
    if (fin < 0)
        return -1;
    qsizetype cuerpo = 0;
    for (const QByteArray& linea : datos.left(fin).split('\n'))
        if (linea.toLower().startsWith("content-length:"))
            cuerpo = linea.mid(15).trimmed().toLongLong();
    return datos.size() >= fin + 4 + cuerpo ? fin + 4 + cuerpo : -1;
}

QByteArray respuestaPropia(int status, const QByteArray& razon, const QByteArray& mensaje)
{
    const QByteArray cuerpo = "{\"message\":\"" + mensaje + "\"}";
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + razon + "\r\nContent-Type: application/json\r\nContent-Length: " +
           QByteArray::number(cuerpo.size()) + "\r\n\r\n" + cuerpo;
}

// Loopback proxy in front of dev_api. Each request, in arrival order, gets a step drawn from a
// seeded generator: the same queue meets the same faults on every run of the test.
class ProxyConFallas : public QObject {
public:
    ProxyConFallas(quint16 destino, quint32 semilla) : _destino(destino), _azar(semilla)
    {
        _servidor.listen(QHostAddress::LocalHost, 0);
        connect(&_servidor, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* cliente = _servidor.nextPendingConnection()) {
                connect(cliente, &QTcpSocket::readyRead, this, [this, cliente] { atender(cliente); });
                connect(cliente, &QTcpSocket::disconnected, this, [this, cliente] {
                    _recibido.remove(cliente);
                    cliente->deleteLater();
                });
            }
        });
    }

    QUrl base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(_servidor.serverPort())); }

    // How often each step met a replayed operation.
    QHash<Paso, int> enReplay;

private:
    void atender(QTcpSocket* cliente)
    {
        if (cliente->state() != QAbstractSocket::ConnectedState)
            return;
        QByteArray& pendiente = _recibido[cliente];
        pendiente += cliente->readAll();
        for (qsizetype largo; (largo = largoDeMensaje(pendiente)) >= 0;) {
            const QByteArray pedido = pendiente.left(largo);
            pendiente.remove(0, largo);
            // About half the requests go through untouched; the rest share the faults evenly.
            static constexpr Paso kPasos[] = {Paso::pasar,       Paso::pasar,         Paso::pasar,           Paso::pasar,
                                              Paso::pasar,       Paso::pasar,         Paso::pasar,           Paso::cortarAntes,
                                              Paso::cortarDespues, Paso::cabeceraCortada, Paso::cuerpoCortado, Paso::propio500,
                                              Paso::propio429};
            const Paso paso = kPasos[_azar.bounded(int(std::size(kPasos)))];
            const QByteArray linea = pedido.left(pedido.indexOf("\r\n"));
            if (linea.startsWith("POST ") && !linea.contains("/sync/") && !linea.contains("/login"))
                ++enReplay[paso];

            if (paso == Paso::propio500) {
                cliente->write(respuestaPropia(500, "Internal Server Error", "Falla de prueba"));
                continue;
            }
            if (paso == Paso::propio429) {
                cliente->write(respuestaPropia(429, "Too Many Requests", "Demasiados pedidos"));
                continue;
            }
            if (paso == Paso::cortarAntes)
                return cortar(cliente);

            const QByteArray respuesta = reenviar(pedido);
            const qsizetype cabecera = respuesta.indexOf("\r\n\r\n") + 4;
            if (paso == Paso::pasar) {
                cliente->write(respuesta);
                continue;
            }
            if (paso == Paso::cabeceraCortada)
                cliente->write(respuesta.left(cabecera / 2));
            else if (paso == Paso::cuerpoCortado)
                cliente->write(respuesta.left(cabecera + (respuesta.size() - cabecera) / 2));
            return cortar(cliente); // cortarDespues sends nothing at all
        }
    }

    void cortar(QTcpSocket* cliente)
    {
        _recibido.remove(cliente);
        cliente->disconnectFromHost(); // what was written still goes out first
    }

    // The server's whole answer to one request, over a connection of its own.
    QByteArray reenviar(const QByteArray& pedido) const
    {
        QTcpSocket servidor;
        servidor.connectToHost(QHostAddress::LocalHost, _destino);
        if (!servidor.waitForConnected(5000))
            return {};
        servidor.write(pedido);
        QByteArray respuesta;
        while (largoDeMensaje(respuesta) < 0 && servidor.waitForReadyRead(5000))
            respuesta += servidor.readAll();
        return respuesta;
    }

    quint16 _destino;
    QRandomGenerator _azar;
    QHash<QTcpSocket*, QByteArray> _recibido;
    // Last, so it goes first: closing its sockets still reaches _recibido.
    QTcpServer _servidor;
};

class SiempreConectado : public ConnectivityService {
public:
    SiempreConectado() : ConnectivityService(SinPlataforma{}, nullptr) {}
    QCoro::Task<bool> tieneConexion() override { co_return true; }
};

std::shared_ptr<ApiClient> clienteHacia(const QUrl& base)
{
    ApiClientSettings ajustes;
    ajustes.baseUrl = base;
    ajustes.connectTimeout = std::chrono::milliseconds(5000);
    ajustes.receiveTimeout = std::chrono::milliseconds(5000);
    return std::make_shared<ApiClient>(ajustes);
}

} // namespace

class TstSyncFallas : public QObject {
    Q_OBJECT

private slots:
    void nadaSePierdeNiSeDuplica()
    {
        DevApiProceso api;
        const QString noArranco = api.iniciar();
        if (!noArranco.isEmpty())
            QSKIP(qPrintable(noArranco));

        auto directo = clienteHacia(api.base);
        Json credenciales = Json::object();
        credenciales["email"] = "admin@demo.ordavio";
        credenciales["password"] = "demo-admin";
        const QString token = QString::fromStdString(await(directo->post(QStringLiteral("/login"), credenciales)).data.at("token").get<std::string>());
        directo->setToken(token);
        const auto stock = [&] { return await(directo->get(QStringLiteral("/articulos/art-1"))).data.at("stock_actual").get<qint64>(); };
        const qint64 stockAntes = stock();

        ProxyConFallas proxy(quint16(api.base.port()), 13);
        auto client = clienteHacia(proxy.base());
        client->setToken(token);

        QTemporaryDir dir;
        auto db = std::make_shared<AppDatabase>(dir.path());
        const QDateTime ahora = QDateTime::currentDateTimeUtc();
        const QString dispositivo = QStringLiteral("disp-fallas");
        constexpr int kVueltas = 10;
        await(encolarOperacion(*db, TipoOperacion::abrirCaja, QStringLiteral("caja-f"), ahora,
                              payloadAbrirCaja(QStringLiteral("caja-f"), 100000, dispositivo, std::nullopt, ahora)));
        for (int k = 0; k < kVueltas; ++k) {
            const QString cliente = QStringLiteral("cli-f%1").arg(k);
            Json alta = Json::object();
            alta["nombre"] = "Cliente de fallas " + std::to_string(k);
            await(encolarOperacion(*db, TipoOperacion::crearCliente, cliente, ahora, payloadConIdentidad(alta, cliente, ahora)));
            Json item = Json::object();
            item["articulo_id"] = "art-1";
            item["cantidad"] = 1;
            Json venta = Json::object();
            venta["tipo_comprobante"] = "X";
            venta["forma_pago"] = "efectivo";
            venta["device_id"] = dispositivo.toStdString();
            venta["cliente_id"] = cliente.toStdString();
            venta["items"] = Json::array({item});
            const QString idVenta = QStringLiteral("ven-f%1").arg(k);
            await(encolarOperacion(*db, TipoOperacion::crearVenta, idVenta, ahora, payloadConIdentidad(venta, idVenta, ahora)));
            const QString idMovimiento = QStringLiteral("mov-f%1").arg(k);
            await(encolarOperacion(*db, TipoOperacion::registrarMovimiento, idMovimiento, ahora,
                                  payloadRegistrarMovimiento(idMovimiento, QStringLiteral("ingreso"), 1000, QStringLiteral("Cambio"),
                                                             dispositivo, ahora)));
        }

        ProviderContainer c;
        c.overrideWithValue(syncServiceProvider,
                            std::make_shared<SyncService>(db, std::make_shared<SyncApiService>(client),
                                                          std::make_shared<SecureStorageService>(std::make_shared<MemoryProtectedStore>(),
                                                                                                 [] { return QByteArray("maquina-1"); }),
                                                          client));
        SyncController controlador(c, std::make_shared<SiempreConectado>(), SyncController::Opciones{std::chrono::hours(1), {}});

        const auto esperando = [&] {
            return consulta(*db, QStringLiteral("SELECT COUNT(*) FROM operaciones_pendientes WHERE estado = 'pendiente'"))
                .front()
                .values()
                .front()
                .toString()
                .toInt();
        };
        int corridas = 0, detenidas = 0;
        while (esperando() > 0 && corridas < 100) {
            ++corridas;
            await(controlador.sincronizar());
            const int quedan = esperando();
            if (quedan == 0)
                continue;
            ++detenidas;
            const SyncState estado = controlador.state();
            QVERIFY2(estado.estado == SyncEstado::error, qPrintable(QStringLiteral("corrida %1 con %2 esperando").arg(corridas).arg(quedan)));
            const QString cuantas = quedan == 1 ? QStringLiteral("Queda 1 operación sin enviar. ")
                                                : QStringLiteral("Quedan %1 operaciones sin enviar. ").arg(quedan);
            QVERIFY2(estado.error->contains(cuantas), qPrintable(*estado.error));
        }
        QCOMPARE(esperando(), 0);
        QVERIFY(detenidas > 0);
        // Nothing refused either: every row is gone.
        QCOMPARE(consulta(*db, QStringLiteral("SELECT id FROM operaciones_pendientes")).size(), size_t(0));
        for (Paso paso : {Paso::pasar, Paso::cortarAntes, Paso::cortarDespues, Paso::cabeceraCortada, Paso::cuerpoCortado,
                          Paso::propio500, Paso::propio429})
            QVERIFY2(proxy.enReplay.value(paso) > 0, qPrintable(QStringLiteral("paso %1 sin probar").arg(int(paso))));

        // On the server: each offline record exactly once.
        const Json cambios = await(directo->get(QStringLiteral("/sync/pull"))).data.at("changes");
        const auto veces = [&](const char* lista, const QString& prefijo) {
            QHash<QString, int> n;
            for (const Json& r : cambios.at(lista)) {
                const QString id = QString::fromStdString(r.at("id").get<std::string>());
                if (id.startsWith(prefijo))
                    ++n[id];
            }
            return n;
        };
        const auto unaVezCada = [&](const char* lista, const QString& prefijo, int cuantos) {
            const auto n = veces(lista, prefijo);
            QCOMPARE(n.size(), qsizetype(cuantos));
            for (auto it = n.cbegin(); it != n.cend(); ++it)
                QVERIFY2(it.value() == 1, qPrintable(it.key()));
        };
        unaVezCada("cajas", QStringLiteral("caja-f"), 1);
        unaVezCada("clientes", QStringLiteral("cli-f"), kVueltas);
        unaVezCada("ventas", QStringLiteral("ven-f"), kVueltas);
        unaVezCada("caja_movimientos", QStringLiteral("mov-f"), kVueltas);
        QCOMPARE(stock(), stockAntes - kVueltas);
    }
};

QTEST_GUILESS_MAIN(TstSyncFallas)
#include "tst_sync_fallas.moc"
