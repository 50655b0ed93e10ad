// The home top bar: Argentina's live clock, and the synchronisation indicator whose first build
// starts the schedule.
#include "app/main_app.h"
#include "app/navigator.h"
#include "core/navigation/app_scaffold.h"
#include "core/offline/operaciones_pendientes.h"
#include "core/theme/app_theme.h"
#include "providers/sync_providers.h"
#include "screens/home/home_screen.h"
#include "screens/home/home_top_bar.h"
#include "screens/home/widgets/live_clock.h"
#include "screens/home/widgets/sync_status_indicator.h"
#include "screens/home/widgets/user_avatar.h"
#include "support/pantalla_de_seccion.h"
#include "ui_sesion.h"
#include "support/captura.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QTimeZone>
#include <QTimer>
#include <QToolTip>

namespace {

// Reachability without the platform: the test says whether a connection is up.
class RedDePrueba : public ConnectivityService {
public:
    RedDePrueba() : ConnectivityService(SinPlataforma{}, nullptr) {}
    // Finishes without suspending, with the value `conectado` has at the moment of the call, so a
    // test can change the answer by setting the flag.
    QCoro::Task<bool> tieneConexion() override { co_return conectado; }
    bool conectado = true;
};

// A signed-in session whose synchronisation reaches the fake server.
struct Barra : UiSesion {
    // Kept by its concrete type so that a test can still set `conectado` after the container has
    // been given the same object.
    std::shared_ptr<RedDePrueba> red = std::make_shared<RedDePrueba>();
    std::unique_ptr<MainApp> app;

    Barra()
    {
        // Overridden before any window exists, so the first reader of the provider already gets
        // the test's service. The cast hands it over as a pointer to the base class.
        container.overrideWithValue(connectivityServiceProvider, std::shared_ptr<ConnectivityService>(red));
        // A pull with no changes: the run succeeds with nothing to apply, which is enough to reach
        // `sincronizado`.
        server.on("GET", "/sync/pull",
                  FakeAnswer::json(Json{{"server_time", "2026-03-02T12:00:00Z"}, {"changes", Json::object()}}));
    }
    ~Barra()
    {
        // The window goes while the container and the server, which belong to the base class, are
        // still there for its widgets.
        app.reset();
        // Objects handed to deleteLater() during the teardown are deleted now, before the base
        // class takes the container and the server away.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Pushes the screen before showing the window, so the first exposure already has it on top.
    // False means the window was not exposed in time, and callers stop there.
    bool abrir(QWidget* screen, int width, int height)
    {
        app = std::make_unique<MainApp>(container);
        app->resize(width, height);
        app->navigator()->push(screen);
        app->show();
        return QTest::qWaitForWindowExposed(app.get());
    }
    // Searches the top route only and gives null when that route has no such bar. The tests use
    // the result unchecked, so call it only after abrir() has succeeded with a screen that has
    // one.
    HomeTopBar* bar() { return app->navigator()->top()->findChild<HomeTopBar*>(QStringLiteral("homeTopBar")); }
};

// A missing label gives a marker text instead of a null dereference, so a comparison fails with a
// readable message.
QString texto(QWidget* w, const QString& name)
{
    auto* l = w->findChild<QLabel*>(name);
    return l ? l->text() : QStringLiteral("<sin etiqueta>");
}

// The text must end in Z or an offset: without one Qt reads it as local time, and toUTC() would
// then shift it by the zone of the machine.
QDateTime utc(const char* iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toUTC();
}

// A small real picture, as PNG bytes.
QByteArray png(QColor color = Qt::red)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer has to be open before save() can write to it; what is written lands directly in
    // `bytes`, which outlives the buffer.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// The clock and avatar tests build their widget alone, without a session. The tests of the bar
// itself each build a Barra, so every data row starts with its own server, container and window.
class TstUiTopBar : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { AppTheme::light().apply(*qApp); }

    void clockShowsArgentina_data()
    {
        QTest::addColumn<QDateTime>("ahora");
        QTest::addColumn<QString>("fecha");
        QTest::addColumn<QString>("hora");
        // Argentina is three hours behind UTC: 12:05:07 becomes 09:05:07 on the same day.
        QTest::newRow("monday morning") << utc("2026-03-02T12:05:07Z") << "Lunes, 02/03/2026" << "09:05:07";
        QTest::newRow("new year in UTC, still the old year")
            << utc("2026-01-01T02:00:00Z") << "Miércoles, 31/12/2025" << "23:00:00";
        // This row and the next are one second apart across Argentina's midnight: 02:59:59 UTC is
        // 23:59:59 on Sunday and 03:00:00 UTC is 00:00:00 on Monday, so time, date and weekday
        // must turn together.
        QTest::newRow("last second of a sunday") << utc("2026-03-02T02:59:59Z") << "Domingo, 01/03/2026" << "23:59:59";
        QTest::newRow("next second is monday") << utc("2026-03-02T03:00:00Z") << "Lunes, 02/03/2026" << "00:00:00";
        QTest::newRow("saturday") << utc("2026-03-07T15:30:00Z") << "Sábado, 07/03/2026" << "12:30:00";
        // An instant given in another zone is the same instant.
        QTest::newRow("source in UTC+5") << QDateTime(QDate(2026, 3, 5), QTime(10, 0), QTimeZone(5 * 3600))
                                         << "Jueves, 05/03/2026" << "02:00:00";
    }

    void clockShowsArgentina()
    {
        QFETCH(QDateTime, ahora);
        QFETCH(QString, fecha);
        QFETCH(QString, hora);
        // The source always returns the same instant, and the labels are read without running the
        // event loop, so the constructor itself must fill them in.
        LiveClock clock(13, Qt::AlignRight, [ahora] { return ahora; });
        QCOMPARE(texto(&clock, QStringLiteral("liveClockFecha")), fecha);
        QCOMPARE(texto(&clock, QStringLiteral("liveClockHora")), hora);
        // The time spec is UTC whatever zone the source used, also in the row given at UTC+5.
        QCOMPARE(clock.horaMostrada().timeSpec(), Qt::UTC);
    }

    // The computer's own zone plays no part.
    void clockIgnoresLocalZone()
    {
        // Kept to be put back below. A null array means the variable was not set, which is
        // different from set but empty.
        const QByteArray antes = qgetenv("TZ");
        // Tokyo is twelve hours ahead of Argentina, so a clock that trusted the local zone would
        // show 21:05:07 instead of 09:05:07.
        qputenv("TZ", "Asia/Tokyo");
        // A source that hands back the instant in local time still shows Argentina's time.
        LiveClock clock(13, Qt::AlignRight, [] { return utc("2026-03-02T12:05:07Z").toLocalTime(); });
        // Read now and compared after the zone is restored: a failing QCOMPARE returns from the
        // function at once and would leave the other tests running in Tokyo's zone.
        const QString hora = texto(&clock, QStringLiteral("liveClockHora"));
        if (antes.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", antes);
        QCOMPARE(hora, QStringLiteral("09:05:07"));
    }

    void clockTicksEverySecondUntilDeleted()
    {
        // The clock's source captures this variable by reference, so moving it forward changes
        // what the next tick reads. It must outlive the clock.
        QDateTime ahora = utc("2026-03-02T12:05:07Z");
        auto* clock = new LiveClock(12, Qt::AlignRight, [&ahora] { return ahora; });
        auto* timer = clock->findChild<QTimer*>(QStringLiteral("liveClockTimer"));
        QVERIFY(timer && timer->isActive());
        QCOMPARE(timer->interval(), 1000);
        QCOMPARE(texto(clock, QStringLiteral("liveClockHora")), QStringLiteral("09:05:07"));
        // Changing the variable does not touch the label; only the next tick reads the source
        // again and turns 07 into 08.
        ahora = ahora.addSecs(1);
        timer->start(1); // no real second to wait for: the tick itself is what is checked
        QTRY_COMPARE(texto(clock, QStringLiteral("liveClockHora")), QStringLiteral("09:05:08"));
        // A QPointer becomes null when its object is destroyed, so this shows that deleting the
        // clock takes its timer along and no later tick can reach a deleted clock.
        QPointer<QTimer> vivo(timer);
        delete clock;
        QVERIFY(!vivo);
    }

    void avatarInitials_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("iniciales");
        QTest::newRow("empty") << "" << "?";
        // A name made of white space counts as empty and gives the question mark too.
        QTest::newRow("only spaces") << "   \t " << "?";
        QTest::newRow("one word") << "ana" << "A";
        QTest::newRow("one word with spaces around") << "  juan  " << "J";
        QTest::newRow("two words") << "juan carlos" << "JC";
        // Only the first and the last word count: the middle name adds no letter.
        QTest::newRow("first and last of three") << "Ana María Pérez" << "AP";
        // Tabs and line breaks separate words just as spaces do, and a run of them yields no empty
        // word.
        QTest::newRow("runs of white space") << "ana \t\n  maría" << "AM";
        QTest::newRow("one character") << "x" << "X";
        // Upper case must work beyond ASCII: ñ becomes Ñ and ó becomes Ó, with the accent kept.
        QTest::newRow("accented") << "ñandú óscar" << "ÑÓ";
    }

    void avatarInitials()
    {
        QFETCH(QString, nombre);
        QFETCH(QString, iniciales);
        QCOMPARE(UserAvatar::iniciales(nombre), iniciales);
        // Without a picture address the avatar shows them, at the given radius.
        for (const std::optional<QString>& sinImagen : {std::optional<QString>(), std::optional<QString>(QString())}) {
            // No address and an empty address mean the same: there is no picture and nothing to
            // wait for.
            UserAvatar avatar(nombre, sinImagen, 18);
            QCOMPARE(avatar.inicialesMostradas(), iniciales);
            QVERIFY(!avatar.muestraImagen());
            QVERIFY(!avatar.esperandoImagen());
            // The widget is a square of twice the radius: 18 gives 36 by 36.
            QCOMPARE(avatar.size(), QSize(36, 36));
        }
    }

    // Initials while the picture travels; the picture once it arrives; the initials for good when
    // it cannot be had. Addresses that are not http(s) are never fetched.
    void avatarPicture_data()
    {
        QTest::addColumn<QString>("direccion"); // "%1" stands for the fake server's address
        QTest::addColumn<FakeAnswer>("respuesta");
        // `pedida` says whether the server should see a request at all, `imagen` whether the
        // picture ends up on show. A failed download has the first true and the second false.
        QTest::addColumn<bool>("pedida");
        QTest::addColumn<bool>("imagen");
        const FakeAnswer bien = FakeAnswer::raw(200, png(), "image/png");
        QTest::newRow("picture") << "%1/bien.png" << bien << true << true;
        // The content type claims a PNG but the body is not one, so the outcome has to depend on
        // decoding the bytes and not on the header.
        QTest::newRow("not a picture") << "%1/rota.png" << FakeAnswer::raw(200, "<html>no</html>", "image/png") << true
                                       << false;
        QTest::newRow("not found") << "%1/falta.png" << FakeAnswer::raw(404, "no", "text/plain") << true << false;
        QTest::newRow("server error") << "%1/error.png" << FakeAnswer::raw(500, {}, "text/plain") << true << false;
        QTest::newRow("connection closed") << "%1/cortada.png" << FakeAnswer::closeConnection() << true << false;
        // A readable picture padded past the limit: decoders would ignore the padding.
        QTest::newRow("too large") << "%1/grande.png"
                                   << FakeAnswer::raw(200, png() + QByteArray(kLimiteDeImagenDeAvatar, '\0'), "image/png")
                                   << true << false;
        // Picture and padding add up to exactly kLimiteDeImagenDeAvatar bytes, so a body of that
        // length is still accepted. The row above is longer by the size of the picture.
        QTest::newRow("just under the limit")
            << "%1/justa.png" << FakeAnswer::raw(200, png() + QByteArray(kLimiteDeImagenDeAvatar - png().size(), '\0'), "image/png")
            << true << true;
        // The rows from here on carry the good answer although it must not be asked for: what
        // stops them is the address, not a bad reply.
        QTest::newRow("file address") << "file:///etc/hostname" << bien << false << false;
        QTest::newRow("ftp address") << "ftp://127.0.0.1/bien.png" << bien << false << false;
        QTest::newRow("relative address") << "/bien.png" << bien << false << false;
        // The scheme is right but the host is empty, so checking the scheme alone would let this
        // one through.
        QTest::newRow("no host") << "http:///bien.png" << bien << false << false;
    }

    void avatarPicture()
    {
        QFETCH(QString, direccion);
        QFETCH(FakeAnswer, respuesta);
        QFETCH(bool, pedida);
        QFETCH(bool, imagen);
        FakeApiServer server;
        // Leaves the scheme, host and port without a final slash, so that a path starting with a
        // slash can follow directly.
        const QString raiz = server.baseUrl().toString(QUrl::RemovePath | QUrl::StripTrailingSlash);
        // arg() on a text without a place marker prints a warning, so the complete addresses skip
        // it.
        if (direccion.contains(QLatin1String("%1")))
            direccion = direccion.arg(raiz);
        // Answers whatever path is asked for, so each row needs only its address and its reply.
        server.setFallback([respuesta](const RecordedRequest&) { return respuesta; });

        UserAvatar avatar(QStringLiteral("Ana Pérez"), direccion, 20);
        // Nothing has gone through the event loop yet, so the initials are on show in every row,
        // whatever the outcome will be.
        QCOMPARE(avatar.inicialesMostradas(), QStringLiteral("AP"));
        QVERIFY(!avatar.muestraImagen());
        // Waiting ends on success and on failure alike; which of the two it was is checked next.
        QTRY_VERIFY(!avatar.esperandoImagen());
        QCOMPARE(avatar.muestraImagen(), imagen);
        // Qt's HTTP layer may ask once more when the connection closes without an answer.
        const qsizetype pedidos = server.requests.size();
        QCOMPARE(pedidos > 0, pedida);

        // The run keeps the outcome: another avatar of the same address asks nothing more and
        // shows the same thing at once.
        UserAvatar otro(QStringLiteral("Ana Pérez"), direccion, 16);
        // Checked straight after construction, with no waiting: the outcome must already be known,
        // for failures as well as for pictures.
        QVERIFY(!otro.esperandoImagen());
        QCOMPARE(otro.muestraImagen(), imagen);
        QCOMPARE(server.requests.size(), pedidos);
    }

    // Avatars waiting for the same picture share one download; a new address replaces the picture.
    void avatarSharesDownloadsAndFollowsChanges()
    {
        FakeApiServer server;
        const QString raiz = server.baseUrl().toString(QUrl::RemovePath | QUrl::StripTrailingSlash);
        server.on("GET", "/compartida.png", FakeAnswer::raw(200, png(Qt::blue), "image/png"));
        server.on("GET", "/rota.png", FakeAnswer::raw(200, "x", "image/png"));
        // With the answers held back, both avatars are created while the first download is still
        // open, which is the case where they have to share it.
        server.holdAnswers(true);
        UserAvatar a(QStringLiteral("Ana"), raiz + "/compartida.png", 20);
        UserAvatar b(QStringLiteral("Beto"), raiz + "/compartida.png", 18);
        // Two avatars and one request: the second joins the download that the first one started.
        QTRY_COMPARE(server.count("GET", "/compartida.png"), 1);
        QVERIFY(a.esperandoImagen() && b.esperandoImagen());
        QCOMPARE(a.inicialesMostradas(), QStringLiteral("A"));
        server.releaseAnswers();
        // Later requests are answered at once again; the broken picture below needs that to reach
        // its outcome.
        server.holdAnswers(false);
        QTRY_VERIFY(a.muestraImagen() && b.muestraImagen());
        // Counted again once both show the picture, so a second request sent in the meantime would
        // be noticed.
        QCOMPARE(server.count("GET", "/compartida.png"), 1);
        // With a radius of 20 the widget is 40 by 40, so this pixel is in the middle, well inside
        // the round picture.
        QCOMPARE(a.grab().toImage().pixelColor(20, 20), QColor(Qt::blue));

        // A broken new picture drops the old one and shows the new name's initials.
        a.mostrar(QStringLiteral("Carla Díaz"), raiz + "/rota.png");
        // Checked before the new download can end: the old picture goes at the call itself, not
        // when the answer arrives.
        QVERIFY(!a.muestraImagen());
        QCOMPARE(a.inicialesMostradas(), QStringLiteral("CD"));
        QTRY_VERIFY(!a.esperandoImagen());
        QVERIFY(!a.muestraImagen());
        QVERIFY(a.grab().toImage().pixelColor(20, 20) != QColor(Qt::blue));
        // Without an address the avatar is not left waiting for anything.
        a.mostrar(QStringLiteral("Carla Díaz"), std::nullopt);
        QVERIFY(!a.esperandoImagen());
    }

    void shownBarStartsSynchronisation_data()
    {
        QTest::addColumn<bool>("scaffold");
        QTest::newRow("home screen") << false;
        QTest::newRow("section screen") << true;
    }

    void shownBarStartsSynchronisation()
    {
        QFETCH(bool, scaffold);
        Barra b;
        QVERIFY(b.ingresarComo(UiSesion::usuario({QStringLiteral("admin_comercio")}, {})));
        // Signing in alone must not create the controller; otherwise finding it alive after the
        // window opens would say nothing about the bar.
        QVERIFY(!b.container.isAlive(syncControllerProvider));
        // The two screens are different types, so one branch is cast to QWidget* to give the
        // conditional a common type.
        QWidget* screen = scaffold ? static_cast<QWidget*>(new PantallaDeSeccion(b.container, AppSection::clientes))
                                   : new HomeScreen(b.container);
        QVERIFY(b.abrir(screen, 1280, 800));
        // Nothing has read the controller in this test yet, so it is the shown screen that brought
        // it to life.
        QVERIFY(b.container.isAlive(syncControllerProvider));

        QTRY_COMPARE(b.server.count("GET", "/sync/pull"), 1);
        // first() needs a list that is not empty, which the count just checked guarantees.
        const RecordedRequest pull = b.server.requestsTo("GET", "/sync/pull").first();
        // The pull goes out under the session of the signed-in user, so the schedule must not
        // start before there is one.
        QCOMPARE(pull.headers.value("authorization"), QByteArray("Bearer tok-ui"));
        auto sync = b.container.read(syncControllerProvider);
        QTRY_COMPARE(sync->state().estado, SyncEstado::sincronizado);
        SyncStatusIndicator* indicator = b.bar()->syncIndicator();
        // The text is waited for because the indicator may follow the controller's state a moment
        // later.
        QTRY_COMPARE(indicator->toolTip(), QStringLiteral("Sincronizado"));
        QCOMPARE(indicator->color(), QColor::fromRgba(0xFF1E9E6F));
    }

    // A queued operation is replayed by the first run, and the indicator counts down to zero.
    void firstRunReplaysTheQueue()
    {
        Barra b;
        QVERIFY(b.ingresarComo(UiSesion::usuario({QStringLiteral("admin_comercio")}, {})));
        b.server.on("POST", "/clientes", FakeAnswer::json(201, Json{{"data", Json{{"id", "c-1"}}}}));
        auto db = b.container.read(appDatabaseProvider);
        const QDateTime cuando = utc("2026-03-02T12:00:00Z");
        // Queued before the window opens, so the operation is already in the database when the
        // first run looks for work. await() returns once the write has finished.
        await(encolarOperacion(*db, TipoOperacion::crearCliente, QStringLiteral("c-1"), cuando,
                               payloadConIdentidad(Json{{"nombre", "Juan"}}, QStringLiteral("c-1"), cuando)));
        QVERIFY(b.abrir(new HomeScreen(b.container), 1280, 800));
        // Exactly one request: the replay must not send the same operation twice.
        QTRY_COMPARE(b.server.count("POST", "/clientes"), 1);
        QCOMPARE(b.server.requestsTo("POST", "/clientes").first().json().value("nombre", ""), "Juan");
        QTRY_COMPARE(b.server.count("GET", "/sync/pull"), 1);
        QTRY_COMPARE(b.bar()->syncIndicator()->pendientes(), 0);
    }

    void indicatorAndClockSitInTheBar_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("1280") << 1280 << true;
        // 901 and 900 are the two sides of the limit: the bar is wide from 901 pixels on and
        // narrow at 900.
        QTest::newRow("901") << 901 << true;
        QTest::newRow("900") << 900 << false;
        QTest::newRow("800") << 800 << false;
    }

    void indicatorAndClockSitInTheBar()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        Barra b;
        QVERIFY(b.ingresarComo(UiSesion::usuario({QStringLiteral("admin_comercio")}, {})));
        QVERIFY(b.abrir(new HomeScreen(b.container), width, 700));

        // Each row is checked twice: at its own width, then after crossing the limit. The row of
        // 1280 goes on to 900, the row of 800 to 901, so both directions of the change are
        // covered.
        for (const bool expectWide : {wide, !wide}) {
            if (expectWide != wide)
                b.app->resize(wide ? 900 : 901, 700);
            HomeTopBar* bar = b.bar();
            // The resize reaches the bar through events, so the change of layout is waited for.
            QTRY_COMPARE(bar->isWide(), expectWide);
            QTRY_VERIFY(bar->findChild<QWidget*>(QStringLiteral("homeTopBarRule"))->isVisible() == expectWide);
            QWidget* indicator = bar->findChild<SyncStatusIndicator*>(QStringLiteral("syncStatusIndicator"));
            auto* clock = bar->findChild<LiveClock*>(QStringLiteral("liveClock"));
            QVERIFY(indicator && clock);
            QVERIFY(indicator->isVisible() && clock->isVisible());
            QCOMPARE(clock->findChild<QLabel*>(QStringLiteral("liveClockHora"))->font().pixelSize(), expectWide ? 13 : 12);

            // Wide: clock, 12, indicator. Narrow: indicator, 8, clock.
            auto gap = [&] {
                // Geometry is read again at each try. QRect::right() is the last pixel inside,
                // hence the extra 1: a clock ending at pixel 99 and an indicator starting at 112
                // leave 112 - 99 - 1 = 12 free pixels.
                const QRect i = indicator->geometry();
                const QRect c = clock->geometry();
                return expectWide ? i.left() - c.right() - 1 : c.left() - i.right() - 1;
            };
            QTRY_COMPARE(gap(), expectWide ? 12 : 8);
            // Taken only after the gap has its final size, so the checks below work on a settled
            // layout.
            const QRect i = indicator->geometry();
            const QRect c = clock->geometry();
            QVERIFY(bar->rect().contains(i) && bar->rect().contains(c));
            QVERIFY(c.width() >= clock->sizeHint().width()); // no clipped date
            auto geo = [bar](const char* name) {
                // A widget that is not found gives a null rectangle, which contains() rejects, so
                // the loop below fails for it instead of crashing.
                QWidget* w = bar->findChild<QWidget*>(QString::fromLatin1(name));
                return w ? w->geometry() : QRect();
            };
            const QRect bell = geo("notificacionesBoton");
            const QRect avatar = geo("homeTopBarAvatar");
            const QRect usuario = geo("homeTopBarUsuario");
            const QRect salir = geo("cerrarSesionButton");
            for (const QRect& r : {bell, avatar, usuario, salir})
                QVERIFY2(bar->rect().contains(r), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())));
            QCOMPARE(bar->avatar()->radio(), expectWide ? 20 : 18);
            // This order holds in both layouts; the bell is checked apart because its place
            // changes.
            QVERIFY(avatar.right() < usuario.left() && usuario.right() < salir.left());
            if (expectWide) {
                // One row: clock, indicator, 8, bell, rule, avatar, user, sign-out.
                QCOMPARE(bell.left() - i.right() - 1, 8);
                QVERIFY(bell.right() < geo("homeTopBarRule").left());
                QVERIFY(geo("homeTopBarRule").right() < avatar.left());
                // The centres may differ by up to two pixels, since items of different heights do
                // not centre on exactly the same row.
                QVERIFY(qAbs(c.center().y() - avatar.center().y()) <= 2);
            } else {
                // Three rows: brand and business; user, bell and sign-out; indicator and clock at the right.
                QVERIFY(geo("homeTopBarComercio").bottom() < avatar.top());
                QVERIFY(usuario.right() < bell.left() && bell.right() < salir.left());
                QVERIFY(salir.bottom() < c.top());
                // The right margin is 16 pixels, and the extra 1 is there because right() is the
                // last pixel inside: a bar 900 wide gives 883.
                QCOMPARE(c.right(), bar->width() - 16 - 1);
            }
        }
    }

    // The state reaches the keyboard: Tab stops on the dot (just before the bell), which then shows
    // its tooltip, carries it as its name and shows the focus ring; leaving hides the tooltip.
    void indicatorReachedByKeyboard()
    {
        Barra b;
        QVERIFY(b.ingresarComo(UiSesion::usuario({QStringLiteral("admin_comercio")}, {})));
        QVERIFY(b.abrir(new HomeScreen(b.container), 1280, 800));
        // Only an active window has a focus widget, so keys and focus checks would fail before
        // this.
        QVERIFY(QTest::qWaitForWindowActive(b.app.get()));
        SyncStatusIndicator* indicator = b.bar()->syncIndicator();
        // The image below must be taken after the state has settled; otherwise a change of colour
        // could pass for the focus ring.
        QTRY_COMPARE(indicator->toolTip(), QStringLiteral("Sincronizado"));
        const QImage antes = indicator->grab().toImage();
        QWidget* bell = b.bar()->findChild<QWidget*>(QStringLiteral("notificacionesBoton"));
        // Starts on the bell and goes back one stop: landing on the indicator proves that it comes
        // directly before the bell.
        bell->setFocus(Qt::TabFocusReason);
        QTest::keyClick(bell, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), indicator);
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("Sincronizado"));
        QCOMPARE(indicator->accessibleName(), QStringLiteral("Sincronizado"));
        QVERIFY(indicator->grab().toImage() != antes);
        QTest::keyClick(indicator, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), bell);
        // QToolTip hides after a short delay, so this is waited for.
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    // Signed out the bar still shows the clock and the indicator, without the rule before the user.
    void signedOutBarKeepsStatus()
    {
        Barra b;
        QVERIFY(b.sinSesion());
        QVERIFY(b.abrir(new PantallaDeSeccion(b.container, AppSection::caja), 1280, 800));
        HomeTopBar* bar = b.bar();
        QVERIFY(bar->clock()->isVisible());
        QVERIFY(bar->syncIndicator()->isVisible());
        // The rule exists even when signed out and is only hidden, so the lookup is not null.
        QVERIFY(!bar->findChild<QWidget*>(QStringLiteral("homeTopBarRule"))->isVisible());
    }

    // Written only when ORDAVIO_SHOTS_DIR names a folder: synchronised when wide, offline with
    // one queued operation when narrow.
    void shots()
    {
        for (const QSize size : {QSize(1280, 800), QSize(800, 700)}) {
            Barra b;
            QVERIFY(b.ingresarComo(UiSesion::usuario({QStringLiteral("admin_comercio")}, {})));
            // Of the two sizes only 800 is below 900, so the wide picture is the synchronised one
            // and the narrow one is offline.
            const bool offline = size.width() < 900;
            if (offline) {
                // Set before the window opens, so the first run already finds no connection and
                // the queued operation stays in the queue.
                b.red->conectado = false;
                auto db = b.container.read(appDatabaseProvider);
                const QDateTime cuando = QDateTime::currentDateTimeUtc();
                await(encolarOperacion(*db, TipoOperacion::crearCliente, QStringLiteral("c-9"), cuando,
                                       payloadConIdentidad(Json{{"nombre", "Juan"}}, QStringLiteral("c-9"), cuando)));
            }
            QVERIFY(b.abrir(new HomeScreen(b.container), size.width(), size.height()));
            auto sync = b.container.read(syncControllerProvider);
            const SyncEstado esperado = offline ? SyncEstado::sinConexion : SyncEstado::sincronizado;
            QTRY_COMPARE(sync->state().estado, esperado);
            if (offline)
                QTRY_COMPARE(b.bar()->syncIndicator()->pendientes(), 1);
            // Lets pending repaints through, so the picture shows the state that was just waited
            // for.
            QCoreApplication::processEvents();
            const QImage image = b.app->grab().toImage();
            // grab() returns device pixels, so this equality expects a device pixel ratio of 1.
            QCOMPARE(image.size(), size);
            QVERIFY(guardarCaptura(image, QStringLiteral("home_%1x%2").arg(size.width()).arg(size.height())));
        }
    }
};

// Creates the QApplication and runs the slots in the order of declaration. The include below is
// needed because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TstUiTopBar)
#include "tst_ui_top_bar.moc"
