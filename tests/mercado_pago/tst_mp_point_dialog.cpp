// The Point charge dialog against the fake API, on a clock the test moves: which terminal it
// charges, how it polls, how a cancel is checked, and what it returns.
#include "support/await.h"
#include "support/captura.h"
#include "support/fake_api_server.h"
#include "support/temporizador_manual.h"

#include "core/theme/app_theme.h"
#include "providers/core_providers.h"
#include "providers/mercado_pago_providers.h"
#include "screens/ventas/widgets/point_charge_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Etapa = PointChargeDialog::Etapa;

// `Etapa` is a column type in the data tables, which store their values through the meta-type
// system. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(PointChargeDialog::Etapa)

namespace {

const QString kDevices = u"/tenant/mercadopago/devices"_s;
const QString kCrear = u"/tenant/mercadopago/payment-intent"_s;
// The "pi-1" in this path must match the `payment_intent_id` that the fake server answers on
// creation, or polls and cancels would reach no registered route.
const QString kIntento = u"/tenant/mercadopago/payment-intent/pi-1"_s;
// Compared with the dialog's label character by character, so a change of wording there has to be
// repeated here.
const QString kPuedeSeguirAbierto =
    u"El cobro puede seguir abierto: cancelalo en el Point antes de cerrar. Si la tarjeta ya se cobró, no vuelvas a "
    "cobrar y tocá \"Registrar sin Point\"."_s;

// The status is sent just as given. The rows use this to mix spellings and cases, such as
// "FINISHED", "approved" and "canceled".
FakeAnswer estado(const char* status)
{
    return FakeAnswer::json(Json{{"status", status}});
}

// Integrated and other terminals come out alike, `operating_mode` included. In these tests it is
// the list they are put in, "devices" or "otros_dispositivos", that makes the difference.
Json listaDeTerminales(std::initializer_list<const char*> ids)
{
    // Starts as an array so that no ids gives an empty list and not a JSON null.
    Json lista = Json::array();
    for (const char* id : ids)
        lista.push_back(Json{{"id", id}, {"operating_mode", "PDV"}});
    return lista;
}

// The order of the members matters: `dialogo` comes last, so it is destroyed first, while the
// container, the clock and the server it uses still exist.
struct Cobro {
    FakeApiServer server;
    std::shared_ptr<ApiClient> client = std::make_shared<ApiClient>(server.clientSettings(1000, 1000));
    std::shared_ptr<TemporizadorManual> reloj = std::make_shared<TemporizadorManual>();
    ProviderContainer container;
    std::unique_ptr<PointChargeDialog> dialogo;

    // Sets the replies of the plain case: one terminal, a charge created, a cancel accepted. Tests
    // replace them with `on` or `onSequence` before opening the dialog. There is no default for
    // reading the intent, so a test that polls must register one.
    explicit Cobro(Json integradas = listaDeTerminales({"T1"}), Json otras = Json::array())
    {
        container.overrideWithValue(apiClientProvider, client);
        container.overrideWithValue(temporizadorProvider, std::shared_ptr<Temporizador>(reloj));
        server.on("GET", kDevices, FakeAnswer::json(Json{{"devices", integradas}, {"otros_dispositivos", otras}}));
        server.on("POST", kCrear, FakeAnswer::json(201, Json{{"payment_intent_id", "pi-1"}}));
        server.on("DELETE", kIntento, FakeAnswer::json(Json{{"status", "CANCELED"}}));
    }

    void abrir(qint64 monto = 123456)
    {
        dialogo = std::make_unique<PointChargeDialog>(container, monto);
        dialogo->open();
    }
    // Opens and waits until the intent exists and polling runs.
    bool esperandoLaTarjeta()
    {
        // Returns false on timeout instead of failing, so callers wrap it in `QVERIFY` to stop at
        // their own line. The comparison asks for exactly one running timer, of 2000 ms.
        abrir();
        return QTest::qWaitFor([&] { return reloj->periodosActivos() == QList<qint64>{2000}; }, 5000);
    }
    // Moves the clock without waiting for answers. It suits ticks that overlap a poll or that send
    // none; `sondear` is for the ordinary ones.
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            reloj->avanzar(2s);
    }
    int consultas() const { return server.count("GET", kIntento); }
    // `n` ticks, each with its poll answered before the next one.
    bool sondear(int n)
    {
        for (int i = 0; i < n; ++i) {
            const int antes = consultas();
            reloj->avanzar(2s);
            // Both halves are needed: the count goes up when the request reaches the server, and
            // `consultando` drops once the dialog has dealt with the answer. Moving on after the
            // first alone could make the next tick a skipped one.
            if (!QTest::qWaitFor([&] { return consultas() == antes + 1 && !dialogo->consultando(); }, 5000))
                return false;
        }
        return true;
    }
    QPushButton* boton(const QString& nombre) const { return dialogo->findChild<QPushButton*>(nombre); }
    // Lists named buttons, leaving out the terminal rows. `findChildren` returns hidden widgets
    // too, so a button that is merely hidden would still appear here.
    QStringList botones() const
    {
        QStringList textos;
        for (QPushButton* b : dialogo->findChildren<QPushButton*>())
            if (!b->objectName().isEmpty() && b->objectName() != u"pointTerminal")
                textos << b->text();
        return textos;
    }
    // Also true before `open`, so it means closed only after the dialog has been shown.
    bool cerrado() const { return !dialogo->isVisible(); }
    bool muestra(const QString& texto) const
    {
        // `isVisibleTo` leaves out labels hidden inside the dialog, so text prepared for another
        // stage does not count as shown.
        for (QLabel* l : dialogo->findChildren<QLabel*>())
            if (l->isVisibleTo(dialogo.get()) && l->text() == texto)
                return true;
        return false;
    }
};

} // namespace

class TstMpPointDialog : public QObject {
    Q_OBJECT

private slots:
    // Applied once, before any dialog is built, so the widgets and the screenshots all have the
    // app's look.
    void initTestCase() { AppTheme::light().apply(*qApp); }

    void terminales_data()
    {
        QTest::addColumn<QList<FakeAnswer>>("respuestas"); // to GET devices, in turn
        QTest::addColumn<Etapa>("etapa");
        QTest::addColumn<QString>("mensaje");
        // How many times the terminals are asked for. Finding no integrated one leads to a second
        // request, hence 2; a terminal found, or a failure, ends it at 1.
        QTest::addColumn<int>("pedidos");
        // Without a second argument "otros_dispositivos" goes out as null, not as an empty list,
        // so these rows also cover a null there.
        const auto devices = [](Json integradas, Json otras = Json()) {
            return FakeAnswer::json(Json{{"devices", std::move(integradas)}, {"otros_dispositivos", std::move(otras)}});
        };
        QTest::newRow("una integrada: cobra sin preguntar")
            << QList<FakeAnswer>{devices(listaDeTerminales({"T1"}))} << Etapa::esperandoPago << QString() << 1;
        QTest::newRow("dos integradas: hay que elegir")
            << QList<FakeAnswer>{devices(listaDeTerminales({"T1", "T2"}))} << Etapa::eligiendoDispositivo << QString() << 1;
        // The single answer serves both requests, since the last one of a sequence repeats.
        QTest::newRow("ninguna integrada, otras sí")
            << QList<FakeAnswer>{devices(Json::array(), listaDeTerminales({"X"}))} << Etapa::activandoModo << QString() << 2;
        QTest::newRow("ninguna en la cuenta")
            << QList<FakeAnswer>{devices(Json::array())} << Etapa::error
            << u"No encontramos ninguna terminal Point en tu cuenta de Mercado Pago."_s << 2;
        QTest::newRow("la consulta falla")
            << QList<FakeAnswer>{FakeAnswer::json(500, Json{{"message", "x"}})} << Etapa::error
            << u"No pudimos consultar tus terminales Point."_s << 1;
        // The first answer alone would lead to "no terminal in the account". The failed second
        // request must win, as the account may well have others.
        QTest::newRow("la segunda consulta falla")
            << QList<FakeAnswer>{devices(Json::array()), FakeAnswer::json(502, Json::object())} << Etapa::error
            << u"No pudimos consultar tus terminales Point."_s << 2;
        // A reply with no "devices" counts as a failed query and not as an empty account: the
        // message is the other one and no second request follows.
        QTest::newRow("respuesta sin devices")
            << QList<FakeAnswer>{FakeAnswer::json(Json::object())} << Etapa::error << u"No pudimos consultar tus terminales Point."_s
            << 1;
    }
    void terminales()
    {
        QFETCH(QList<FakeAnswer>, respuestas);
        QFETCH(Etapa, etapa);
        QFETCH(QString, mensaje);
        QFETCH(int, pedidos);
        Cobro c;
        // Replaces the reply that the constructor set, so it has to come before `abrir`.
        c.server.onSequence("GET", kDevices, respuestas);
        c.abrir();
        QTRY_COMPARE(c.dialogo->etapa(), etapa);
        // The stage alone does not prove that the request has arrived, so the creation is waited
        // for.
        if (etapa == Etapa::esperandoPago)
            QTRY_COMPARE(c.server.count("POST", kCrear), 1);
        QCOMPARE(c.server.count("GET", kDevices), pedidos);
        // The rows with a message are the ones ending in the error stage, and they all offer the
        // same two ways out.
        if (!mensaje.isEmpty()) {
            QCOMPARE(c.dialogo->findChild<QLabel*>(u"pointMensaje"_s)->text(), mensaje);
            QCOMPARE(c.botones(), (QStringList{u"Registrar sin Point"_s, u"Cerrar"_s}));
        }
    }

    // With several terminals, the tapped one gets the amount; "Cerrar" before that returns nothing.
    void eligeTerminal()
    {
        Cobro c(listaDeTerminales({"T1", "T2"}));
        c.abrir(98765);
        QTRY_COMPARE(c.dialogo->etapa(), Etapa::eligiendoDispositivo);
        // `findChildren` gives the rows in the order they were added, which is the order of the
        // server's list.
        const auto filas = c.dialogo->findChildren<QPushButton*>(u"pointTerminal"_s);
        QCOMPARE(filas.size(), 2);
        QCOMPARE(filas[0]->text(), u"T1"_s);
        QCOMPARE(filas[1]->text(), u"T2"_s);
        QTest::mouseClick(filas[1], Qt::LeftButton);
        QTRY_COMPARE(c.server.count("POST", kCrear), 1);
        // Compared as raw bytes: the amount must go as a plain number, unchanged, and next to the
        // id of the row tapped, not of the first one.
        QCOMPARE(c.server.requestsTo("POST", kCrear).first().body, R"({"device_id":"T2","monto":98765})"_ba);

        Cobro sinElegir(listaDeTerminales({"T1", "T2"}));
        sinElegir.abrir();
        QTRY_COMPARE(sinElegir.dialogo->etapa(), Etapa::eligiendoDispositivo);
        // No terminal has been chosen, so there is no charge to cancel and the dialog can close at
        // once.
        QTest::mouseClick(sinElegir.boton(u"pointCerrar"_s), Qt::LeftButton);
        QVERIFY(sinElegir.cerrado());
        QCOMPARE(sinElegir.dialogo->result(), int(QDialog::Rejected));
        QVERIFY(!sinElegir.dialogo->resultado());
        QCOMPARE(sinElegir.server.count("POST", kCrear), 0);
    }

    // The keyboard picks a terminal: the first row has the focus, Tab moves on, Enter charges.
    void eligeTerminalConElTeclado()
    {
        Cobro c(listaDeTerminales({"T1", "T2"}));
        c.abrir();
        QTRY_COMPARE(c.dialogo->etapa(), Etapa::eligiendoDispositivo);
        // Keyboard focus exists only in an active window, so the checks below would be unreliable
        // before this.
        QVERIFY(QTest::qWaitForWindowActive(c.dialogo.get()));
        const auto filas = c.dialogo->findChildren<QPushButton*>(u"pointTerminal"_s);
        QTRY_COMPARE(QApplication::focusWidget(), filas[0]);
        // Tab skips widgets that are not visible, so the second row must be on screen before the
        // key is sent.
        QTRY_VERIFY(filas[1]->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), filas[1]);
        // The key goes to whatever holds the focus, as a real keyboard would send it. Sent to the
        // dialog it would test the default button instead.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(c.server.count("POST", kCrear), 1);
        QCOMPARE(json::str(c.server.requestsTo("POST", kCrear).first().json()["device_id"]), u"T2"_s);
    }

    // One poll per 2-second tick until the terminal answers; the answer decides the ending.
    void sondeo_data()
    {
        QTest::addColumn<QList<FakeAnswer>>("respuestas"); // to the polls, in turn (the last repeats)
        QTest::addColumn<int>("ticks");
        QTest::addColumn<Etapa>("etapa");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("aprobado en la primera consulta") << QList<FakeAnswer>{estado("FINISHED")} << 1 << Etapa::aprobado << QString();
        // Lower-case "approved" ends the charge just as "FINISHED" does in the row above, while
        // "OPEN" and "PROCESSING" keep it waiting.
        QTest::newRow("aprobado tras tres consultas")
            << QList<FakeAnswer>{estado("OPEN"), estado("PROCESSING"), estado("approved")} << 3 << Etapa::aprobado << QString();
        // A server error says nothing about the payment, so it uses up its tick and polling goes
        // on: two failures and the approval make three ticks.
        QTest::newRow("una consulta fallida se reintenta")
            << QList<FakeAnswer>{FakeAnswer::json(500, Json::object()), FakeAnswer::json(503, Json::object()), estado("FINISHED")} << 3
            << Etapa::aprobado << QString();
        QTest::newRow("rechazado") << QList<FakeAnswer>{estado("OPEN"), estado("REJECTED")} << 2 << Etapa::error
                                   << u"El pago no se pudo completar en el Point."_s;
        QTest::newRow("cancelado en el Point") << QList<FakeAnswer>{estado("canceled")} << 1 << Etapa::error
                                               << u"El pago no se pudo completar en el Point."_s;
        // The word contains "APPROVED", so matching part of it would take an unpaid charge as
        // paid. Six polls must leave the dialog waiting.
        QTest::newRow("not_approved sigue esperando") << QList<FakeAnswer>{estado("NOT_APPROVED")} << 6 << Etapa::esperandoPago
                                                      << QString();
    }
    void sondeo()
    {
        QFETCH(QList<FakeAnswer>, respuestas);
        QFETCH(int, ticks);
        QFETCH(Etapa, etapa);
        QFETCH(QString, mensaje);
        Cobro c;
        // The fixture has no default answer for this route, and the sequence must be there before
        // the first tick.
        c.server.onSequence("GET", kIntento, respuestas);
        QVERIFY(c.esperandoLaTarjeta());
        QCOMPARE(c.server.requestsTo("POST", kCrear).first().body, R"({"device_id":"T1","monto":123456})"_ba);
        QCOMPARE(c.consultas(), 0); // the first poll comes with the first tick
        QVERIFY(c.sondear(ticks));
        QCOMPARE(c.dialogo->etapa(), etapa);
        // The timer stops with the ending.
        QCOMPARE(c.reloj->periodosActivos(), etapa == Etapa::esperandoPago ? QList<qint64>{2000} : QList<qint64>());
        // An ending learnt from a poll needs no cancel, and neither does a charge that is still
        // waiting.
        QCOMPARE(c.server.count("DELETE", kIntento), 0);
        if (etapa == Etapa::aprobado) {
            // With the payment made there is nothing left to choose, so no button is offered while
            // the approval shows.
            QVERIFY(c.botones().isEmpty());
            QTRY_VERIFY(c.muestra(u"¡Pago aprobado!"_s));
            // 599 ms and then 1 ms pin the pause at exactly 600: still open just before, closed on
            // the last millisecond. The `reject` in between must neither close it early nor lose
            // the result.
            c.reloj->avanzar(599ms);
            QVERIFY(!c.cerrado());
            c.dialogo->reject(); // Escape while the approval shows changes nothing
            QVERIFY(!c.cerrado());
            c.reloj->avanzar(1ms);
            QVERIFY(c.cerrado());
            QCOMPARE(c.dialogo->result(), int(QDialog::Accepted));
            QCOMPARE(c.dialogo->resultado(), u"pi-1"_s);
        } else if (etapa == Etapa::error) {
            QCOMPARE(c.dialogo->findChild<QLabel*>(u"pointMensaje"_s)->text(), mensaje);
            // A charge that failed leaves nothing to register, so closing returns no result.
            QTest::mouseClick(c.boton(u"pointCerrar"_s), Qt::LeftButton);
            QVERIFY(c.cerrado());
            QVERIFY(!c.dialogo->resultado());
        } else {
            QVERIFY(!c.cerrado());
        }
    }

    // "Cancelar" mid-poll sends the cancel, then reads the intent again; that reading decides.
    void cancelar_data()
    {
        QTest::addColumn<FakeAnswer>("alCancelar");
        // What the intent reads as once the cancel has been sent; before that the reads are
        // "OPEN".
        QTest::addColumn<FakeAnswer>("verificacion");
        QTest::addColumn<QString>("final"); // "nada", "aprobado" or "abierto"
        QTest::newRow("cancelado") << FakeAnswer::json(Json::object()) << estado("CANCELED") << u"nada"_s;
        QTest::newRow("se cobró justo antes") << FakeAnswer::json(Json::object()) << estado("FINISHED") << u"aprobado"_s;
        // The refusal with 409 does not matter by itself: the check finds the charge cancelled, so
        // the dialog closes as if the cancel had worked.
        QTest::newRow("la cancelación falla pero quedó cancelado")
            << FakeAnswer::json(409, Json{{"message", "x"}}) << estado("CANCELED") << u"nada"_s;
        QTest::newRow("sigue abierto") << FakeAnswer::json(Json::object()) << estado("OPEN") << u"abierto"_s;
        // A check that fails leaves the outcome unknown, which is treated like a charge still
        // open: the dialog stays and warns.
        QTest::newRow("la verificación falla") << FakeAnswer::json(Json::object()) << FakeAnswer::json(500, Json::object())
                                               << u"abierto"_s;
    }
    void cancelar()
    {
        QFETCH(FakeAnswer, alCancelar);
        QFETCH(FakeAnswer, verificacion);
        QFETCH(QString, final);
        Cobro c;
        bool cancelado = false;
        // The flag is set by the cancel handler, so the two polls read "OPEN" and the read after
        // the cancel gets the row's answer.
        c.server.on("GET", kIntento, [&](const RecordedRequest&) { return cancelado ? verificacion : estado("OPEN"); });
        QStringList botonesAlCancelar;
        // This runs while the dialog is waiting for the reply, which is the moment to record how
        // its buttons look during a cancel.
        c.server.on("DELETE", kIntento, [&](const RecordedRequest&) {
            cancelado = true;
            botonesAlCancelar = c.botones();
            // The enabled state is added to the texts as "0" or "1", so one list comparison checks
            // both.
            botonesAlCancelar << QString::number(c.boton(u"pointCancelar"_s)->isEnabled());
            return alCancelar;
        });
        QVERIFY(c.esperandoLaTarjeta());
        // Two polls are made first, so the read that follows the cancel is number three.
        QVERIFY(c.sondear(2));
        QTest::mouseClick(c.boton(u"pointCancelar"_s), Qt::LeftButton);
        QTRY_COMPARE(c.server.count("DELETE", kIntento), 1);
        QCOMPARE(botonesAlCancelar, (QStringList{u"Cancelando..."_s, u"0"_s}));
        QCOMPARE(c.server.requestsTo("DELETE", kIntento).first().body, R"({"device_id":"T1"})"_ba);
        QTRY_COMPARE(c.consultas(), 3); // the verification
        QVERIFY(c.reloj->periodosActivos().isEmpty()); // polling stopped with the cancel
        if (final == u"nada") {
            QTRY_VERIFY(c.cerrado());
            QVERIFY(!c.dialogo->resultado());
        } else if (final == u"aprobado") {
            QTRY_COMPARE(c.dialogo->etapa(), Etapa::aprobado);
            // The approval found by the check goes through the same 600 ms pause as one found by a
            // poll.
            c.reloj->avanzar(600ms);
            QVERIFY(c.cerrado());
            QCOMPARE(c.dialogo->resultado(), u"pi-1"_s);
        } else {
            QTRY_COMPARE(c.dialogo->etapa(), Etapa::error);
            QCOMPARE(c.dialogo->findChild<QLabel*>(u"pointMensaje"_s)->text(), kPuedeSeguirAbierto);
            QCOMPARE(c.botones(), (QStringList{u"Registrar sin Point"_s, u"Cerrar"_s}));
            QVERIFY(!c.cerrado());
        }
        // Repeated at the end to show that nothing more was sent after the outcome: no further
        // read and no second cancel.
        QCOMPARE(c.consultas(), 3);
        QCOMPARE(c.server.count("DELETE", kIntento), 1);
    }

    // Nobody presents a card: polls on ticks 1 to 44, then at tick 45 (90 s) a cancel and a
    // check, which here finds the payment approved after all.
    void tick45()
    {
        Cobro c;
        QList<qint64> instantesDeCancelacion;
        // The answer turns on whether a cancel has arrived, so the approval can be learnt only
        // from the check after it.
        c.server.on("GET", kIntento, [&](const RecordedRequest&) {
            return c.server.count("DELETE", kIntento) ? estado("FINISHED") : estado("OPEN");
        });
        c.server.on("DELETE", kIntento, [&](const RecordedRequest&) {
            // The manual clock stands still between moves, so the time noted here is exactly that
            // of the tick that sent the cancel.
            instantesDeCancelacion << c.reloj->ahora();
            return FakeAnswer::json(Json::object());
        });
        QVERIFY(c.esperandoLaTarjeta());
        // Taken once polling runs, so the 90 s are counted from the start of the timer.
        const qint64 inicio = c.reloj->ahora();
        // 44 ticks of 2 s are 88 s, and each one still sends a poll.
        QVERIFY(c.sondear(44));
        QCOMPARE(c.consultas(), 44);
        QCOMPARE(c.server.count("DELETE", kIntento), 0);
        // Uses `ticks` because this tick sends a cancel where the earlier ones sent a poll.
        c.ticks(1);
        QTRY_COMPARE(c.server.count("DELETE", kIntento), 1);
        // 45 ticks of 2000 ms are 90000.
        QCOMPARE(instantesDeCancelacion, QList<qint64>{inicio + 90000});
        QTRY_COMPARE(c.dialogo->etapa(), Etapa::aprobado);
        // The 44 polls and the one check after the cancel; tick 45 sends no poll of its own.
        QCOMPARE(c.consultas(), 45);
        c.reloj->avanzar(600ms);
        QCOMPARE(c.dialogo->resultado(), u"pi-1"_s);
    }

    // Polls slower than the period: the ticks meanwhile are skipped but counted, so the
    // automatic cancel still comes at 90 s; an answer that arrives during the cancel is ignored
    // (here an approval: the check after the cancel decides, and finds it cancelled).
    void consultaLenta()
    {
        Cobro c;
        c.server.on("GET", kIntento, [&](const RecordedRequest&) {
            // The request being answered is already counted, so `n` is 1 during the first poll.
            const int n = c.consultas();
            // Tested before the rest, because the check after the cancel must read cancelled
            // whatever its number is.
            if (c.server.count("DELETE", kIntento))
                return estado("CANCELED");
            if (n == 1)
                c.ticks(2); // ticks 2 and 3 fire while the first poll is out
            // Tick 1 sends poll 1, ticks 2 and 3 send none, ticks 4 to 43 send polls 2 to 41, so
            // tick 44 sends poll 42.
            if (n == 42) {
                c.ticks(1); // tick 45 fires while the poll of tick 44 is out
                // This approval reaches the dialog when the cancel of tick 45 is already under
                // way. If it were taken, the dialog would return "pi-1" and not close empty.
                return estado("FINISHED");
            }
            return estado("OPEN");
        });
        QVERIFY(c.esperandoLaTarjeta());
        // Still a single poll for `sondear`, though the clock moves three ticks: the two fired
        // inside the handler send no request.
        QVERIFY(c.sondear(1));
        // Three ticks of 2000 ms, counted from zero.
        QCOMPARE(c.reloj->ahora(), 6000);
        QVERIFY(c.sondear(40)); // ticks 4 to 43
        QCOMPARE(c.consultas(), 41);
        QCOMPARE(c.server.count("DELETE", kIntento), 0);
        // Tick 44. Its poll fires tick 45 from the handler, so this one call brings the clock to
        // 90000 and sets off the cancel.
        c.ticks(1);
        QTRY_COMPARE(c.server.count("DELETE", kIntento), 1);
        QCOMPARE(c.reloj->ahora(), 90000);
        QTRY_VERIFY(c.cerrado());
        QVERIFY(!c.dialogo->resultado());
        // 42 polls and the check after the cancel.
        QCOMPARE(c.consultas(), 43);
    }

    // While the intent is being created "Cancelar" is disabled; closing the dialog then
    // cancels the intent as soon as it exists, and nothing polls it.
    void cerrarDuranteLaCreacion_data()
    {
        QTest::addColumn<QString>("como");
        QTest::newRow("Escape") << u"escape"_s;
        QTest::newRow("cierre de la ventana") << u"ventana"_s;
    }
    void cerrarDuranteLaCreacion()
    {
        QFETCH(QString, como);
        Cobro c;
        bool cancelarHabilitado = true;
        // The handler runs before the reply is sent, so the dialog is closed while the intent's id
        // is still unknown to it.
        c.server.on("POST", kCrear, [&](const RecordedRequest&) {
            cancelarHabilitado = c.boton(u"pointCancelar"_s)->isEnabled();
            // Two separate ways in: Escape arrives as a key press and `close` as a close event,
            // and neither may leave the charge open on the terminal.
            if (como == u"escape")
                QTest::keyClick(c.dialogo.get(), Qt::Key_Escape);
            else
                c.dialogo->close();
            return FakeAnswer::json(201, Json{{"payment_intent_id", "pi-1"}});
        });
        c.abrir();
        // The path holds the id, so this cancel can go out only after the creation has been
        // answered, with the dialog already closed.
        QTRY_COMPARE(c.server.count("DELETE", kIntento), 1);
        QVERIFY(!cancelarHabilitado);
        QVERIFY(c.cerrado());
        QVERIFY(!c.dialogo->resultado());
        QCOMPARE(c.server.requestsTo("DELETE", kIntento).first().body, R"({"device_id":"T1"})"_ba);
        QVERIFY(c.reloj->periodosActivos().isEmpty());
        // Three ticks would have meant up to three polls if a timer had been started for the
        // abandoned charge.
        c.ticks(3);
        QCoreApplication::processEvents();
        QCOMPARE(c.consultas(), 0);
    }

    // From the error stage, "Registrar sin Point" returns "manual".
    void registrarSinPoint()
    {
        Cobro c;
        // The server's own message is not shown: the label checked below has the dialog's fixed
        // text.
        c.server.on("POST", kCrear, FakeAnswer::json(422, Json{{"message", "Terminal ocupada"}}));
        c.abrir();
        QTRY_COMPARE(c.dialogo->etapa(), Etapa::error);
        QCOMPARE(c.dialogo->findChild<QLabel*>(u"pointMensaje"_s)->text(), u"No pudimos iniciar el cobro en el Point."_s);
        QTest::mouseClick(c.boton(u"pointManual"_s), Qt::LeftButton);
        // Closes straight from the click, with no wait, because no intent was created and there is
        // nothing to check first.
        QVERIFY(c.cerrado());
        QCOMPARE(c.dialogo->result(), int(QDialog::Accepted));
        QCOMPARE(c.dialogo->resultado(), u"manual"_s);
        QCOMPARE(c.consultas(), 0); // no charge held, nothing to ask the terminal
    }

    // The error stage opens with the focus on "Cerrar", its default: Enter there (a scanner ends
    // every code with one) closes without a sale, whether the error came before the dialog showed,
    // right after, or at the end of a charge whose cancel could not be confirmed.
    void enterEnElErrorNoRegistra_data()
    {
        QTest::addColumn<QString>("cuando");
        QTest::newRow("antes de mostrarse") << u"antes"_s;
        QTest::newRow("al abrir") << u"abierto"_s;
        QTest::newRow("tras un cobro que puede seguir abierto") << u"cobro"_s;
    }
    void enterEnElErrorNoRegistra()
    {
        QFETCH(QString, cuando);
        Cobro c;
        if (cuando == u"cobro"_s) {
            // The cancel fails and the check still reads "OPEN", so the dialog reaches the error
            // stage with a charge held, coming from the stage with the "Cancelar" button.
            c.server.on("GET", kIntento, estado("OPEN"));
            c.server.on("DELETE", kIntento, FakeAnswer::json(504, Json::object()));
            QVERIFY(c.esperandoLaTarjeta());
            QVERIFY(c.sondear(1));
            QTest::mouseClick(c.boton(u"pointCancelar"_s), Qt::LeftButton);
        } else {
            c.server.on("GET", kDevices, FakeAnswer::json(500, Json{{"message", "Cuenta desconectada"}}));
            if (cuando == u"antes"_s) {
                // Built without `open`: the terminals are asked for from construction, so the
                // error is there before the dialog is ever shown and the focus has to be right
                // when it appears.
                c.dialogo = std::make_unique<PointChargeDialog>(c.container, 123456);
                QTRY_COMPARE(c.dialogo->etapa(), Etapa::error);
                c.dialogo->open();
            } else {
                c.abrir();
            }
        }
        QTRY_COMPARE(c.dialogo->etapa(), Etapa::error);
        QVERIFY(QTest::qWaitForWindowActive(c.dialogo.get()));
        // Waited for, since the focus can settle a little after the window becomes active.
        QTRY_COMPARE(QApplication::focusWidget(), c.boton(u"pointCerrar"_s));
        QVERIFY(c.boton(u"pointCerrar"_s)->isDefault());
        // If the focus were on "Registrar sin Point", this same key would return "manual" and a
        // sale would be recorded unpaid.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(c.cerrado());
        QVERIFY(!c.dialogo->resultado());
        // With nothing focused, Enter on the dialog takes its default as well.
        Cobro otro;
        // A second dialog, because the first one is closed. The key is sent to the dialog itself,
        // so it is the default button that answers and not the focused one.
        otro.server.on("GET", kDevices, FakeAnswer::json(500, Json::object()));
        otro.abrir();
        QTRY_COMPARE(otro.dialogo->etapa(), Etapa::error);
        QTest::keyClick(otro.dialogo.get(), Qt::Key_Return);
        QTRY_VERIFY(otro.cerrado());
        QVERIFY(!otro.dialogo->resultado());
    }

    // "Registrar sin Point" while a charge is held on the terminal asks for its state once more:
    // approved after all, the dialog returns that charge, as a paid one; otherwise "manual". Until
    // the answer comes nothing closes the dialog.
    void registrarSinPointConCobroAbierto_data()
    {
        // The answer to the extra read made on "Registrar sin Point"; the reads before it are
        // "OPEN".
        QTest::addColumn<FakeAnswer>("verificacion");
        QTest::addColumn<QString>("resultado");
        QTest::newRow("aprobado al final") << estado("FINISHED") << u"pi-1"_s;
        QTest::newRow("sigue abierto") << estado("OPEN") << u"manual"_s;
        QTest::newRow("cancelado") << estado("CANCELED") << u"manual"_s;
        // A failed check does not block the cashier: it gives "manual", the same as a charge that
        // is still open.
        QTest::newRow("la consulta falla") << FakeAnswer::json(500, Json::object()) << u"manual"_s;
    }
    void registrarSinPointConCobroAbierto()
    {
        QFETCH(FakeAnswer, verificacion);
        QFETCH(QString, resultado);
        Cobro c;
        // Set after the error stage is reached. Before that, both the poll and the check after the
        // cancel must read "OPEN", or the dialog would end without a held charge.
        bool registrando = false;
        QStringList botonesAlVerificar;
        c.server.on("GET", kIntento, [&](const RecordedRequest&) {
            if (!registrando)
                return estado("OPEN");
            // Escape meanwhile is ignored: the answer decides.
            c.dialogo->reject();
            // Recorded while the check is out: both buttons must be disabled, so a second click
            // can neither repeat the check nor close the dialog.
            for (const QString& b : {u"pointManual"_s, u"pointCerrar"_s})
                botonesAlVerificar << QString::number(c.boton(b)->isEnabled());
            return verificacion;
        });
        // The failed cancel together with "OPEN" is what leaves the charge held.
        c.server.on("DELETE", kIntento, FakeAnswer::json(504, Json::object()));
        QVERIFY(c.esperandoLaTarjeta());
        QVERIFY(c.sondear(1));
        QTest::mouseClick(c.boton(u"pointCancelar"_s), Qt::LeftButton);
        QTRY_COMPARE(c.dialogo->etapa(), Etapa::error);
        QCOMPARE(c.dialogo->findChild<QLabel*>(u"pointMensaje"_s)->text(), kPuedeSeguirAbierto);
        const int antes = c.consultas();
        registrando = true;
        QTest::mouseClick(c.boton(u"pointManual"_s), Qt::LeftButton);
        QTRY_COMPARE(c.consultas(), antes + 1);
        QCOMPARE(botonesAlVerificar, (QStringList{u"0"_s, u"0"_s}));
        // The clock is moved only for an approval, which has its pause. For "manual" the dialog
        // must close without the clock moving at all.
        if (resultado == u"pi-1"_s) {
            QTRY_COMPARE(c.dialogo->etapa(), Etapa::aprobado);
            c.reloj->avanzar(PointChargeDialog::kPausaAprobado);
        }
        QTRY_VERIFY(c.cerrado());
        QCOMPARE(c.dialogo->result(), int(QDialog::Accepted));
        QCOMPARE(c.dialogo->resultado(), resultado);
        // One read settles it, even when it fails: there is no retry and no new polling.
        QCOMPARE(c.consultas(), antes + 1);
        QVERIFY(c.reloj->periodosActivos().isEmpty());
    }

    // Switching the terminals to integrated mode, one after another, always ends in the error
    // stage: they take charges only after a restart.
    void activarModoIntegrado_data()
    {
        // The reply for the second terminal. The first always succeeds, so a failure here is a
        // half-done activation, and its message is the one shown.
        QTest::addColumn<FakeAnswer>("segunda");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("activadas") << FakeAnswer::json(Json::object()) << u"Listo. Reiniciá el Point y volvé a tocar Cobrar."_s;
        QTest::newRow("la segunda falla") << FakeAnswer::json(403, Json{{"message", "x"}})
                                          << u"No pudimos activar el modo integrado. Lo puede hacer el administrador del negocio."_s;
    }
    void activarModoIntegrado()
    {
        QFETCH(FakeAnswer, segunda);
        QFETCH(QString, mensaje);
        // No integrated terminal and two others, which leads to the activation stage. The space
        // and the slash in "PAX 1/2" are there to test how the id is put in a path.
        Cobro c(Json::array(), listaDeTerminales({"PAX 1/2", "T2"}));
        QStringList botonesDuranteLaPrimera;
        // The id must travel as one path segment, with the space as %20 and the slash as %2F. A
        // bare slash would split it in two and miss this route.
        c.server.on("POST", u"/tenant/mercadopago/devices/PAX%201%2F2/modo-integrado"_s, [&](const RecordedRequest&) {
            // Taken while the first activation waits for its reply: the button has changed its
            // text and is disabled, so it cannot be sent twice, and "Cerrar" is still there.
            botonesDuranteLaPrimera = c.botones();
            botonesDuranteLaPrimera << QString::number(c.boton(u"pointActivar"_s)->isEnabled());
            return FakeAnswer::json(Json::object());
        });
        c.server.on("POST", u"/tenant/mercadopago/devices/T2/modo-integrado"_s, segunda);
        c.abrir();
        QTRY_COMPARE(c.dialogo->etapa(), Etapa::activandoModo);
        QCOMPARE(c.botones(), (QStringList{u"Activar modo integrado"_s, u"Cerrar"_s}));
        QTest::mouseClick(c.boton(u"pointActivar"_s), Qt::LeftButton);
        QTRY_COMPARE(c.dialogo->etapa(), Etapa::error);
        QCOMPARE(botonesDuranteLaPrimera, (QStringList{u"Activando..."_s, u"Cerrar"_s, u"0"_s}));
        // Collects the paths of all the POST requests in order of arrival, which shows both that
        // the terminals go in list order and that nothing else was posted.
        QStringList rutas;
        for (const RecordedRequest& r : std::as_const(c.server.requests))
            if (r.method == "POST")
                rutas << r.path;
        QCOMPARE(rutas, (QStringList{u"/tenant/mercadopago/devices/PAX%201%2F2/modo-integrado"_s,
                                     u"/tenant/mercadopago/devices/T2/modo-integrado"_s}));
        QCOMPARE(c.dialogo->findChild<QLabel*>(u"pointMensaje"_s)->text(), mensaje);
        // Success ends with the same buttons as a failure, since the terminal must be restarted
        // before it can charge.
        QCOMPARE(c.botones(), (QStringList{u"Registrar sin Point"_s, u"Cerrar"_s}));
        QCOMPARE(c.server.count("POST", kCrear), 0);
    }

    // Screenshots for a person: each stage over an 800×700 window, as the cashier sees it.
    void capturas()
    {
        // `preparar` sets the server's replies before the dialog exists. `sondea` marks the stages
        // that need one poll to be reached; cases that leave it out get false.
        struct Caso {
            const char* nombre;
            std::function<void(Cobro&)> preparar;
            Etapa etapa;
            bool sondea = false;
        };
        // Stages that pass quickly are held still: a reply that stalls keeps "cargando" and
        // "cancelando" on screen for as long as the picture needs.
        const QList<Caso> casos{
            {"cargando", [](Cobro& c) { c.server.on("GET", kDevices, FakeAnswer::stall()); }, Etapa::cargandoDispositivos},
            {"eligiendo", [](Cobro& c) { c.server.on("GET", kDevices, FakeAnswer::json(Json{{"devices", listaDeTerminales({"POINT_SMART__CAJA1", "POINT_SMART__CAJA2"})}})); },
             Etapa::eligiendoDispositivo},
            {"activando",
             [](Cobro& c) { c.server.on("GET", kDevices, FakeAnswer::json(Json{{"devices", Json::array()}, {"otros_dispositivos", listaDeTerminales({"X"})}})); },
             Etapa::activandoModo},
            {"esperando", [](Cobro& c) { c.server.on("GET", kIntento, estado("OPEN")); }, Etapa::esperandoPago, true},
            {"aprobado", [](Cobro& c) { c.server.on("GET", kIntento, estado("FINISHED")); }, Etapa::aprobado, true},
            {"error", [](Cobro& c) { c.server.on("GET", kIntento, estado("REJECTED")); }, Etapa::error, true},
            {"cancelando",
             [](Cobro& c) {
                 c.server.on("GET", kIntento, estado("OPEN"));
                 c.server.on("DELETE", kIntento, FakeAnswer::stall());
             },
             Etapa::esperandoPago, true},
            {"error_abierto",
             [](Cobro& c) {
                 c.server.on("GET", kIntento, estado("OPEN"));
                 // The failed cancel and the "OPEN" read give the long warning text, the case
                 // worth seeing for how it fits.
                 c.server.on("DELETE", kIntento, FakeAnswer::json(504, Json::object()));
             },
             Etapa::error, true},
        };
        for (const Caso& caso : casos) {
            // With the order reversed the window would delete its child dialog first, and the
            // `unique_ptr` would then delete it again.
            QWidget ventana; // before the dialog's owner: the dialog goes first
            Cobro c;
            caso.preparar(c);
            ventana.setObjectName(u"ventanaDeMuestra"_s);
            ventana.resize(800, 700);
            ventana.show();
            QVERIFY(QTest::qWaitForWindowExposed(&ventana));
            c.dialogo = std::make_unique<PointChargeDialog>(c.container, 123456, &ventana);
            c.dialogo->open();
            QVERIFY(QTest::qWaitForWindowExposed(c.dialogo.get()));
            if (caso.sondea) {
                // The tick must find the timer running, or no poll would go out and the count
                // below would never reach 1.
                QTRY_VERIFY(!c.reloj->periodosActivos().isEmpty());
                c.ticks(1);
                QTRY_COMPARE(c.consultas(), 1);
            }
            const QByteArray nombre(caso.nombre);
            if (nombre == "cancelando" || nombre == "error_abierto")
                QTest::mouseClick(c.boton(u"pointCancelar"_s), Qt::LeftButton);
            // "cancelando" is in this same stage before the click too, so the stage does not show
            // that the cancel has begun. The button text checked next does.
            QTRY_COMPARE(c.dialogo->etapa(), caso.etapa);
            if (nombre == "cancelando")
                QTRY_COMPARE(c.botones(), QStringList{u"Cancelando..."_s});
            QCoreApplication::processEvents();
            // The window dimmed, the dialog centred over it, as a modal dialog shows.
            QImage imagen = ventana.grab().toImage();
            {
                // The painter lives in its own block so that it has finished with the image before
                // the image is saved.
                QPainter p(&imagen);
                p.fillRect(imagen.rect(), QColor(0, 0, 0, 90));
                const QImage dialogo = c.dialogo->grab().toImage();
                // The grab is in device pixels, so it is divided by the ratio to get the size in
                // window units. At a ratio of 2, a grab 800 wide is 400 units, drawn from x = (800
                // - 400) / 2 = 200.
                const QSize tam = dialogo.size() / dialogo.devicePixelRatio();
                p.drawImage(QRect(QPoint((800 - tam.width()) / 2, (700 - tam.height()) / 2), tam), dialogo);
            }
            // The case name becomes part of the file name, as in "point_cargando_800x700", so
            // names must differ and suit a file.
            QVERIFY(guardarCaptura(imagen, u"point_%1_800x700"_s.arg(QString::fromLatin1(caso.nombre))));
        }
    }
};

QTEST_MAIN(TstMpPointDialog)
#include "tst_mp_point_dialog.moc"
