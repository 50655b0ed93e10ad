// The stand-in API's Mercado Pago account and terminal, as a person uses them by hand: the link,
// the terminals of each flag, a charge for every ending, and the dialog charging through it.
#include "support/await.h"
#include "support/dev_api_proceso.h"
#include "support/recording_url_opener.h"
#include "support/temporizador_manual.h"

#include "providers/core_providers.h"
#include "providers/mercado_pago_providers.h"
#include "screens/ventas/widgets/point_charge_dialog.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The members are destroyed in reverse order, so the repository and the client go before the
// process they talk to. Both pointers stay null until `iniciar` has succeeded.
struct Api {
    DevApiProceso proceso;
    std::shared_ptr<ApiClient> client;
    std::unique_ptr<MercadoPagoRepository> repo;

    // Returns an empty string on success and the reason otherwise. After a failure neither
    // `client` nor `repo` is set, so the caller must stop there, which is what `INICIAR` does.
    QString iniciar(const QStringList& args = {})
    {
        const QString fallo = proceso.iniciar(args);
        if (!fallo.isEmpty())
            return fallo;
        client = proceso.cliente();
        // The repository shares this client, so `ingresar` runs on it before the first repository
        // call can go out.
        DevApiProceso::ingresar(*client);
        repo = std::make_unique<MercadoPagoRepository>(std::make_shared<MercadoPagoApiService>(client));
        return {};
    }
    // The states of the intent read `veces` times in a row, one letter each: E(sperando),
    // A(probado), F(allido).
    QString consultar(const QString& id, int veces)
    {
        // The loop does not stop at an ending: reading on after an approval is how "EEEAA" shows
        // that the approved state stays. One read is answered before the next is sent.
        QString estados;
        for (int i = 0; i < veces; ++i)
            estados += letra(await(repo->consultarEstado(id)));
        return estados;
    }
    static QChar letra(PointPaymentEstado e)
    {
        // Whatever is neither approved nor failed reads as E, so a rejected and a cancelled charge
        // are both F here. `cobro` tells them apart by the recorded `estado`.
        return e == PointPaymentEstado::aprobado ? u'A' : e == PointPaymentEstado::fallido ? u'F' : u'E';
    }
};

// A macro and not a function, because `QSKIP` returns from the function it is written in, and that
// has to be the test itself. The variadic argument lets a braced list with commas through, and the
// block keeps `fallo` local, so one test can use it twice.
#define INICIAR(api, ...)                                                                                              \
    do {                                                                                                               \
        const QString fallo = (api).iniciar(__VA_ARGS__);                                                              \
        if (!fallo.isEmpty())                                                                                          \
            QSKIP(qPrintable(fallo));                                                                                  \
    } while (false)

} // namespace

// The test bodies build their own `Api`, and with it a new process per data row. The exact counts
// and the id "pi-1" below rely on no charge being left from an earlier row.
class TstMpDevApi : public QObject {
    Q_OBJECT

private slots:
    // Not linked by default; "Conectar" hands out an https page (not served here) and the link
    // is done at the next status read, as after the browser; "Desconectar" undoes it.
    void vinculacion()
    {
        Api api;
        INICIAR(api);
        QVERIFY(!await(api.repo->estaConectado()));
        // Without a link the list is an error, 422, and not an empty list, so the two cases can be
        // told apart.
        QCOMPARE(settle(api.repo->listarDispositivos()).failure<RequestError>()->statusCode(), 422);
        auto navegador = std::make_shared<RecordingUrlOpener>();
        await(api.repo->abrirConexion(navegador));
        QCOMPARE(navegador->opened.size(), 1);
        QCOMPARE(navegador->opened.first().scheme(), u"https"_s);
        QCOMPARE(navegador->opened.first().host(), u"127.0.0.1"_s);
        // This read completes the link as well as reporting it, so it has to come before the
        // terminal list.
        QVERIFY(await(api.repo->estaConectado()));
        QCOMPARE(await(api.repo->listarDispositivos()).size(), 1);
        await(api.repo->desconectar());
        QVERIFY(!await(api.repo->estaConectado()));

        // A second process, since the flag is read at start: here the first status read already
        // finds the account linked, with no `abrirConexion` before it.
        Api conectada;
        INICIAR(conectada, {u"--mp-conectada"_s});
        QVERIFY(await(conectada.repo->estaConectado()));
    }

    void terminalesSegunLaBandera_data()
    {
        QTest::addColumn<QString>("forma");
        // `integradas` counts the terminals usable from the start, `otras` those that first need
        // `activarModoIntegrado`.
        QTest::addColumn<int>("integradas");
        QTest::addColumn<int>("otras");
        QTest::newRow("una") << u"una"_s << 1 << 0;
        QTest::newRow("varias") << u"varias"_s << 2 << 0;
        QTest::newRow("sin-integrar") << u"sin-integrar"_s << 0 << 2;
        QTest::newRow("ninguna") << u"ninguna"_s << 0 << 0;
    }
    void terminalesSegunLaBandera()
    {
        QFETCH(QString, forma);
        QFETCH(int, integradas);
        QFETCH(int, otras);
        Api api;
        INICIAR(api, {u"--mp-conectada"_s, u"--mp-terminales"_s, forma});
        QCOMPARE(await(api.repo->listarDispositivos()).size(), integradas);
        const auto noIntegradas = await(api.repo->listarDispositivosNoIntegrados());
        QCOMPARE(noIntegradas.size(), otras);
        // The loop walks the list fetched above, so activating a terminal does not change what is
        // being iterated. With "ninguna" it runs zero times.
        for (const PointDeviceModel& t : noIntegradas)
            await(api.repo->activarModoIntegrado(t.id));
        // Activation moves terminals from one list to the other: "sin-integrar" goes from 0 and 2
        // to 2 and 0.
        QCOMPARE(await(api.repo->listarDispositivos()).size(), integradas + otras);
        QVERIFY(await(api.repo->listarDispositivosNoIntegrados()).isEmpty());
    }

    // Every ending of a charge, picked by the cents of the amount or by the flag.
    void cobro_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<qint64>("monto");
        // One letter per read, so the string gives both the expected states and how many polls to
        // make: "EEF" is three reads, failing on the third.
        QTest::addColumn<QString>("consultas");
        QTest::addColumn<QString>("alCancelar"); // "-" no cancel, "ok", or "falla"
        QTest::addColumn<QString>("registrado");
        QTest::newRow("aprobado a la cuarta") << QStringList() << qint64(150000) << u"EEEAA"_s
                                              << u"-"_s << u"aprobado"_s;
        QTest::newRow(",01 rechazado") << QStringList() << qint64(150001) << u"EEF"_s << u"-"_s
                                       << u"rechazado"_s;
        QTest::newRow(",02 cancelado en el Point") << QStringList() << qint64(150002) << u"EF"_s
                                                   << u"-"_s << u"cancelado"_s;
        // Five reads still find it waiting: it does not end by itself, and the accepted cancel is
        // what closes it.
        QTest::newRow(",03 vencido: la cancelación lo cierra") << QStringList() << qint64(150003)
                                                               << u"EEEEE"_s << u"ok"_s
                                                               << u"cancelado"_s;
        QTest::newRow(",04 sin respuesta: ni la cancelación") << QStringList() << qint64(150004)
                                                              << u"EEE"_s << u"falla"_s
                                                              << u"esperando"_s;
        QTest::newRow("--mp-cobro rechazado") << QStringList{u"--mp-cobro"_s, u"rechazado"_s} << qint64(150000)
                                              << u"EEF"_s << u"-"_s << u"rechazado"_s;
        // The flag alone would give "EEF" and "rechazado"; the 02 cents give "EF" and "cancelado"
        // instead.
        QTest::newRow("los centavos mandan sobre la bandera") << QStringList{u"--mp-cobro"_s, u"rechazado"_s} << qint64(150002)
                                                              << u"EF"_s << u"-"_s << u"cancelado"_s;
        QTest::newRow("terminado no se cancela") << QStringList() << qint64(150000) << u"EEEA"_s
                                                 << u"falla"_s << u"aprobado"_s;
    }
    void cobro()
    {
        QFETCH(QStringList, args);
        QFETCH(qint64, monto);
        QFETCH(QString, consultas);
        QFETCH(QString, alCancelar);
        QFETCH(QString, registrado);
        Api api;
        INICIAR(api, QStringList{u"--mp-conectada"_s} + args);
        // The default account has one terminal, so `first()` has an element to return.
        const QString terminal = await(api.repo->listarDispositivos()).first().id;
        const QString id = await(api.repo->crearCobro(terminal, monto));
        // One charge at a time per terminal.
        QCOMPARE(settle(api.repo->crearCobro(terminal, monto)).failure<RequestError>()->statusCode(), 409);
        QCOMPARE(api.consultar(id, int(consultas.size())), consultas);
        if (alCancelar != u"-") {
            const auto cancelacion = settle(api.repo->cancelarCobro(terminal, id));
            // Compares two booleans: the cancel must succeed exactly when the row says "ok", so
            // "falla" requires an error.
            QCOMPARE(!cancelacion.error, alCancelar == u"ok");
            // A cancel that worked turns the state to F. A refused one must leave the last reading
            // as it was: E for the 04 cents, A for the finished charge.
            QCOMPARE(Api::letra(await(api.repo->consultarEstado(id))), registrado == u"cancelado" ? QChar(u'F') : consultas.back());
        }
        const auto cobros = await(api.repo->listarCobros(std::nullopt, 1));
        // The second charge refused with 409 above leaves no record, so one is listed.
        QCOMPARE(cobros.data.size(), 1);
        QCOMPARE(cobros.data.first().estado, registrado);
        QCOMPARE(cobros.data.first().monto, monto);
        QCOMPARE(cobros.data.first().terminalId, terminal);
        QCOMPARE(cobros.data.first().mpPaymentId.has_value(), registrado == u"aprobado");
        QCOMPARE(cobros.data.first().cobradoSinVenta(), registrado == u"aprobado");
        // The last argument narrows the list to charges without a sale. No sale is made in this
        // test, so an approved charge is still in it.
        QCOMPARE(await(api.repo->listarCobros(u"aprobado"_s, 1, true)).data.size(), registrado == u"aprobado" ? 1 : 0);
    }

    // The sales figures count the approved charges that no sale records ("Point sin venta"), in
    // every period; a rejected charge never counts, and a sale that records a charge takes it out.
    void pointSinVentaEnLasCifras()
    {
        Api api;
        INICIAR(api, {u"--mp-conectada"_s});
        const QString terminal = await(api.repo->listarDispositivos()).first().id;
        // `consultas` must be enough to reach the ending, four reads for an approval and three for
        // a rejection, because the terminal refuses a new charge while one is open.
        const auto cobrar = [&](qint64 monto, int consultas) {
            const QString id = await(api.repo->crearCobro(terminal, monto));
            api.consultar(id, consultas);
            return id;
        };
        const QString vendido = cobrar(150000, 4);
        cobrar(150001, 3); // rejected
        cobrar(200000, 4);
        using Cifras = QList<QPair<qint64, qint64>>; // per period: amount and count
        const auto sinRegistrar = [&] {
            const Json e = await(api.client->get(u"/ventas/estadisticas"_s)).data;
            Cifras r;
            for (const char* periodo : {"hoy", "semana", "mes", "anio"})
                r << qMakePair(e.at(periodo).at("mercado_pago_sin_registrar").get<qint64>(),
                               e.at(periodo).at("mercado_pago_sin_registrar_cantidad").get<qint64>());
            return r;
        };
        // 150000 + 200000 = 350000 in 2 charges, with the rejected 150001 left out. The charges
        // are from just now, so the four periods agree.
        QCOMPARE(sinRegistrar(), Cifras(4, qMakePair(qint64(350000), qint64(2))));

        const Json venta{{"id", "v-point"}, {"tipo_comprobante", "X"}, {"forma_pago", "tarjeta"}, {"device_id", "disp-1"},
                         {"mp_order_id", vendido.toStdString()},
                         {"items", Json::array({Json{{"articulo_id", "art-1"}, {"cantidad", 1}}})}};
        await(api.client->post(u"/ventas"_s, venta));
        // 350000 less the recorded 150000 leaves 200000 in one charge.
        QCOMPARE(sinRegistrar(), Cifras(4, qMakePair(qint64(200000), qint64(1))));
        QCOMPARE(await(api.repo->listarCobros(std::nullopt, 1, true)).data.size(), 1);
    }

    // The dialog through the real stand-in: one terminal, approved at the fourth poll.
    void dialogoDeCobro()
    {
        Api api;
        INICIAR(api, {u"--mp-conectada"_s});
        auto reloj = std::make_shared<TemporizadorManual>();
        ProviderContainer container;
        // The overrides go in before the dialog is built on the container, so it uses this process
        // and the manual clock.
        container.overrideWithValue(apiClientProvider, api.client);
        container.overrideWithValue(temporizadorProvider, std::shared_ptr<Temporizador>(reloj));
        PointChargeDialog dialogo(container, 250000);
        dialogo.open();
        // An active period means the intent exists and polling has begun; moving the clock before
        // that would reach no timer.
        QTRY_VERIFY(!reloj->periodosActivos().isEmpty());
        // A tick per look; ticks while a poll is out are skipped, the stand-in counts polls.
        QTRY_VERIFY((reloj->avanzar(2s), !dialogo.isVisible()));
        // The first intent of a new process. The 2 s steps also cover the short pause the dialog
        // makes on approval before it closes.
        QCOMPARE(dialogo.resultado(), u"pi-1"_s);
        QCOMPARE(await(api.repo->listarCobros(u"aprobado"_s, 1)).data.first().monto, 250000);
    }
};

QTEST_MAIN(TstMpDevApi)
#include "tst_mp_dev_api.moc"
