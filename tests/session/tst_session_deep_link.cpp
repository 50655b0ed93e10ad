/*
 * Sends real HTTP GETs to a loopback listener that receives the result of a browser sign-in. A
 * typical test builds an Escucha, calls esperarResultado, sends a request through pedir, then
 * checks both the page returned and the list of callbacks that fired. Without that open wait, a
 * result is refused. Time comes from a clock moved by hand, so expiry needs no real delay. The
 * last tests go through GoogleAuthService instead, checking which address it opens and whether the
 * listener is left waiting.
 */
#include "services/deep_link_service.h"
#include "services/google_auth_service.h"
#include "support/recording_url_opener.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Both texts are compared whole, as the paragraph of the page, so a change of wording in the
// service has to be repeated here.
const QString kGenerico = QStringLiteral("Ocurrió un error inesperado. Probá de nuevo.");
const QString kListo = QStringLiteral("Podés cerrar esta ventana y volver a la app.");

// Encodes the tenant list as the listener expects it: Base64 of the JSON, then percent-encoding,
// because Base64 can contain +, / and =, which are unsafe in a query. For {"id":"t1"} the Base64
// ends in one =, which is sent as %3D.
QByteArray tenantsParam(const QByteArray& jsonText)
{
    return QUrl::toPercentEncoding(QString::fromLatin1(jsonText.toBase64()));
}

// A status of 0 means no reply arrived in time, and -1 means a reply came but the listener never
// signalled that it was done. Neither can pass muestra.
struct Pagina {
    int status = 0;
    QByteArray contentType;
    QString body;
};

// A listener on a free port with a hand-moved clock, recording what it hands over.
struct Escucha {
    // Declared before service because the service's clock reads it through the captured this. That
    // capture also means an Escucha must not be copied or moved.
    std::chrono::steady_clock::time_point ahora{};
    DeepLinkService service{0, [this] { return ahora; }};
    QNetworkAccessManager nam;
    QStringList entregas;

    Escucha()
    {
        QCoro::waitFor(service.initialize());
        // Each callback appends one tagged string, so comparing the list checks the kind, the
        // content, the number and the order of deliveries together.
        service.onToken = [this](const QString& t) { entregas << QStringLiteral("token:") + t; };
        service.onError = [this](const QString& m) { entregas << QStringLiteral("error:") + m; };
        service.onTenantSelection = [this](const QString& ticket, const QList<TenantOption>& tenants) {
            QStringList nombres;
            for (const auto& t : tenants)
                nombres << t.id + QLatin1Char('=') + t.nombreComercio;
            // With two tenants this gives, for example, eleccion:tk:t1=Almacén,t2=Kiosco.
            entregas << QStringLiteral("eleccion:") + ticket + QLatin1Char(':') + nombres.join(QLatin1Char(','));
        };
    }

    // A GET as a browser sends it; returns once the listener has finished with it.
    Pagina pedir(const QByteArray& target, const QList<QPair<QByteArray, QByteArray>>& headers = {})
    {
        // The spy has to exist before the request is sent, since it records only what is emitted
        // after its construction.
        QSignalSpy atendida(&service, &DeepLinkService::solicitudAtendida);
        // fromEncoded takes the target as already percent-encoded, so escapes written in the tests
        // are not encoded a second time.
        QNetworkRequest request(QUrl::fromEncoded("http://127.0.0.1:" + QByteArray::number(service.port()) + target));
        for (const auto& [name, value] : headers)
            request.setRawHeader(name, value);
        QNetworkReply* reply = nam.get(request);
        Pagina p;
        if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, 5000))
            return p;
        p.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        p.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        p.body = QString::fromUtf8(reply->readAll());
        reply->deleteLater();
        // The reply and the signal can arrive in either order. wait only notices a new emission,
        // so the spy is checked first; otherwise a signal that had already come would cost five
        // seconds and count as a failure.
        if (atendida.isEmpty() && !atendida.wait(5000))
            p.status = -1;
        return p;
    }
};

// Requires the heading to be followed directly by the paragraph, so extra text between or inside
// them fails. Failure pages are also expected with status 200.
bool muestra(const Pagina& p, const QString& titulo, const QString& parrafo)
{
    return p.status == 200 && p.contentType == "text/html; charset=utf-8"
        && p.body.contains(QStringLiteral("<h2>%1</h2><p>%2</p>").arg(titulo, parrafo));
}

} // namespace

class TestSessionDeepLink : public QObject {
    Q_OBJECT
private slots:
    void requestTable_data();
    void requestTable();
    void unsolicitedResultIsRefused();
    void secondResultIsRefused();
    void waitingEndsAfterTenMinutes();
    void onlyTopLevelNavigationsCount_data();
    void onlyTopLevelNavigationsCount();
    void requestWithoutResultKeepsWaiting();
    void pageNeverEchoesTheRequest();
    void unsetCallbackDropsTheResult();
    void portAlreadyTaken();
    void htmlDocument();

    void signInOpensTheApiPageAndWaits();
    void signInRefusesNonWebAddress();
    void browserThatDoesNotOpenStopsTheWait();
};

// The page and the delivery are separate expectations: several rows expect the "Listo" page
// although no callback fires, or although an error is delivered.
void TestSessionDeepLink::requestTable_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<bool>("listo");
    QTest::addColumn<QString>("mensaje"); // the failure page's paragraph
    QTest::addColumn<QStringList>("entregas");

    const QByteArray dos = tenantsParam("[{\"id\":\"t1\",\"nombre_comercio\":\"Almacén\"},{\"id\":\"t2\",\"nombre_comercio\":\"Kiosco\"}]");
    const QString authFailed = QStringLiteral("Google no pudo confirmar tu cuenta. Probá de nuevo.");

    QTest::newRow("sin query") << QByteArray("/") << false << kGenerico << QStringList();
    // The path is irrelevant to the result, and the value is percent-decoded: %7C arrives as |.
    QTest::newRow("token") << QByteArray("/cb?token=abc%7C123") << true << QString() << QStringList{"token:abc|123"};
    // When both are present the token wins and the error is not delivered.
    QTest::newRow("token y error") << QByteArray("/?token=abc&error=auth_failed") << true << QString() << QStringList{"token:abc"};
    QTest::newRow("elección") << QByteArray("/x?requires_tenant_selection=1&ticket=tk&tenants=" + dos) << true << QString()
                              << QStringList{QStringLiteral("eleccion:tk:t1=Almacén,t2=Kiosco")};
    // Without tenants the request is not a selection, so the token is used; the next rows fall
    // back to the error, then to nothing.
    QTest::newRow("elección sin tenants, con token") << QByteArray("/?requires_tenant_selection=1&ticket=tk&token=abc") << true
                                                     << QString() << QStringList{"token:abc"};
    QTest::newRow("elección sin tenants, con error") << QByteArray("/?requires_tenant_selection=1&ticket=tk&error=auth_failed")
                                                     << true << QString() << QStringList{"error:" + authFailed};
    QTest::newRow("elección sin tenants ni nada") << QByteArray("/?requires_tenant_selection=1&ticket=tk") << true << QString()
                                                  << QStringList();
    // Only the value 1 marks a selection. Here no token or error remains either, so the request
    // counts as carrying no result.
    QTest::newRow("true no es elección") << QByteArray("/?requires_tenant_selection=true&ticket=tk&tenants=" + dos) << false
                                         << kGenerico << QStringList();
    QTest::newRow("tenants objeto") << QByteArray("/?requires_tenant_selection=1&ticket=tk&tenants=" + tenantsParam("{\"id\":\"t1\"}"))
                                    << true << QString() << QStringList();
    QTest::newRow("tenants Base64 roto") << QByteArray("/?requires_tenant_selection=1&ticket=tk&tenants=W3si%21%21") << true
                                         << QString() << QStringList();
    // Valid Base64 followed by two asterisks: the whole value is rejected rather than the readable
    // part being used.
    QTest::newRow("tenants a medias") << QByteArray("/?requires_tenant_selection=1&ticket=tk&tenants=" + dos + "%2A%2A") << true
                                      << QString() << QStringList();
    // A numeric id is not converted to text; the selection is dropped.
    QTest::newRow("tenant con id numérico")
        << QByteArray("/?requires_tenant_selection=1&ticket=tk&tenants=" + tenantsParam("[{\"id\":1,\"nombre_comercio\":\"A\"}]"))
        << true << QString() << QStringList();
    QTest::newRow("auth_failed") << QByteArray("/?error=auth_failed") << false << authFailed << QStringList{"error:" + authFailed};
    const QString notAuthorized = QStringLiteral("No encontramos un negocio con esa cuenta de Google. Registrá tu negocio primero.");
    QTest::newRow("not_authorized") << QByteArray("/?error=not_authorized") << false << notAuthorized
                                    << QStringList{"error:" + notAuthorized};
    const QString vencido = QStringLiteral("El ingreso con Google venció. Probá de nuevo.");
    QTest::newRow("invalid_state") << QByteArray("/?error=invalid_state") << false << vencido << QStringList{"error:" + vencido};
    // An unknown code still delivers an error, unlike the row without a query, which shows the
    // same page but delivers nothing.
    QTest::newRow("código desconocido") << QByteArray("/?error=otra_cosa") << false << kGenerico << QStringList{"error:" + kGenerico};
}

void TestSessionDeepLink::requestTable()
{
    QFETCH(QByteArray, target);
    QFETCH(bool, listo);
    QFETCH(QString, mensaje);
    QFETCH(QStringList, entregas);

    Escucha e;
    QVERIFY(e.service.isListening());
    e.service.esperarResultado();
    const Pagina p = e.pedir(target);
    QVERIFY(listo ? muestra(p, QStringLiteral("Listo"), kListo) : muestra(p, QStringLiteral("No se pudo ingresar"), mensaje));
    QCOMPARE(e.entregas, entregas);
}

void TestSessionDeepLink::unsolicitedResultIsRefused()
{
    Escucha e;
    const Pagina p = e.pedir("/?token=elegido-por-otro");
    QVERIFY(muestra(p, QStringLiteral("No se pudo ingresar"), kGenerico));
    QVERIFY(!p.body.contains(QStringLiteral("elegido-por-otro")));
    QVERIFY(e.entregas.isEmpty());
}

// The first result ends the wait, so the second is treated like an unsolicited one and the first
// delivery stands.
void TestSessionDeepLink::secondResultIsRefused()
{
    Escucha e;
    e.service.esperarResultado();
    QVERIFY(muestra(e.pedir("/?token=primero"), QStringLiteral("Listo"), kListo));
    QVERIFY(muestra(e.pedir("/?token=segundo"), QStringLiteral("No se pudo ingresar"), kGenerico));
    QCOMPARE(e.entregas, QStringList{"token:primero"});
}

void TestSessionDeepLink::waitingEndsAfterTenMinutes()
{
    Escucha e;
    e.service.esperarResultado();
    // The two steps reach 9:59 and then 10:01, placing the limit between them. esperando turns
    // false from the clock alone, with no request in between.
    e.ahora += 9min + 59s;
    QVERIFY(e.service.esperando());
    e.ahora += 2s;
    QVERIFY(!e.service.esperando());
    QVERIFY(muestra(e.pedir("/?token=tarde"), QStringLiteral("No se pudo ingresar"), kGenerico));
    QVERIFY(e.entregas.isEmpty());
}

void TestSessionDeepLink::onlyTopLevelNavigationsCount_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QByteArray>("dest");
    QTest::addColumn<bool>("aceptado");

    QTest::newRow("navegación") << QByteArray("navigate") << QByteArray("document") << true;
    QTest::newRow("sin encabezados") << QByteArray() << QByteArray() << true;
    QTest::newRow("fetch de otra página") << QByteArray("cors") << QByteArray("empty") << false;
    QTest::newRow("imagen") << QByteArray("no-cors") << QByteArray("image") << false;
    // A navigate mode is not enough: the destination must be document too, so a framed page is
    // refused.
    QTest::newRow("marco") << QByteArray("navigate") << QByteArray("iframe") << false;
}

void TestSessionDeepLink::onlyTopLevelNavigationsCount()
{
    QFETCH(QByteArray, mode);
    QFETCH(QByteArray, dest);
    QFETCH(bool, aceptado);

    Escucha e;
    e.service.esperarResultado();
    QList<QPair<QByteArray, QByteArray>> headers;
    // An empty mode leaves both headers out altogether, which is the case of a client that does
    // not send them.
    if (!mode.isEmpty())
        headers << qMakePair(QByteArray("Sec-Fetch-Mode"), mode) << qMakePair(QByteArray("Sec-Fetch-Dest"), dest);
    e.pedir("/?token=abc", headers);
    QCOMPARE(e.entregas.size(), aceptado ? 1 : 0);
    // A refused request must leave the wait open, or a background request could use up the sign-in
    // before the real result came.
    QCOMPARE(e.service.esperando(), !aceptado);
}

void TestSessionDeepLink::requestWithoutResultKeepsWaiting()
{
    // The browser's own request for an icon must not use up the sign-in's one result.
    Escucha e;
    e.service.esperarResultado();
    QVERIFY(muestra(e.pedir("/favicon.ico"), QStringLiteral("No se pudo ingresar"), kGenerico));
    QVERIFY(e.service.esperando());
    e.pedir("/?token=abc");
    QCOMPARE(e.entregas, QStringList{"token:abc"});
}

void TestSessionDeepLink::pageNeverEchoesTheRequest()
{
    Escucha e;
    e.service.esperarResultado();
    // The code is an encoded script element. The words are searched for separately, so even an
    // HTML-escaped echo would be caught.
    const Pagina p = e.pedir("/?error=%3Cscript%3Ealert(1)%3C%2Fscript%3E");
    QVERIFY(muestra(p, QStringLiteral("No se pudo ingresar"), kGenerico));
    QVERIFY(!p.body.contains(QStringLiteral("script")));
    QVERIFY(!p.body.contains(QStringLiteral("alert")));
}

// With no callback set, the result is lost but still consumes the wait, and the browser sees the
// success page.
void TestSessionDeepLink::unsetCallbackDropsTheResult()
{
    Escucha e;
    e.service.onToken = nullptr;
    e.service.esperarResultado();
    QVERIFY(muestra(e.pedir("/?token=abc"), QStringLiteral("Listo"), kListo));
    QVERIFY(e.entregas.isEmpty());
    QVERIFY(!e.service.esperando());
}

void TestSessionDeepLink::portAlreadyTaken()
{
    // Holds the port for the whole test. A failed start is reported through isListening and a port
    // of 0, not by an exception.
    QTcpServer ocupado;
    QVERIFY(ocupado.listen(QHostAddress::LocalHost, 0));
    DeepLinkService service(ocupado.serverPort());
    QCoro::waitFor(service.initialize());
    QVERIFY(!service.isListening());
    QCOMPARE(service.port(), quint16(0));
}

void TestSessionDeepLink::htmlDocument()
{
    const QString page = QString::fromUtf8(DeepLinkService::_buildHtml(std::nullopt, true));
    QVERIFY(page.startsWith(QStringLiteral("<!DOCTYPE html><html lang=\"es\">")));
    QVERIFY(page.contains(QStringLiteral("<meta charset=\"utf-8\"><title>Ordavio</title>")));
    QVERIFY(page.contains(QStringLiteral("background:#141A33;color:#fff;font-family:sans-serif;display:flex;align-items:center;"
                                         "justify-content:center;height:100vh;flex-direction:column;gap:12px;text-align:center")));
}

// The base address ends in a slash and the expected one has no double slash and keeps /api. The
// test never calls esperarResultado, so signInDesktop must open the wait itself.
void TestSessionDeepLink::signInOpensTheApiPageAndWaits()
{
    auto grabadora = std::make_shared<RecordingUrlOpener>();
    auto listener = std::make_shared<DeepLinkService>(0);
    GoogleAuthService google(QUrl(QStringLiteral("https://api.ejemplo.com/api/")), grabadora, listener);
    QVERIFY(!listener->esperando());
    QCoro::waitFor(google.signInDesktop());
    QCOMPARE(grabadora->opened, QList<QUrl>{QUrl(QStringLiteral("https://api.ejemplo.com/api/auth/google/redirect?producto=ordavio"))});
    QVERIFY(listener->esperando());
}

void TestSessionDeepLink::signInRefusesNonWebAddress()
{
    auto grabadora = std::make_shared<RecordingUrlOpener>();
    auto listener = std::make_shared<DeepLinkService>(0);
    GoogleAuthService google(QUrl(QStringLiteral("file:///etc/passwd")), grabadora, listener);
    QCoro::waitFor(google.signInDesktop());
    QVERIFY(grabadora->opened.isEmpty());
    QVERIFY(!listener->esperando());
    // The real opener must also refuse a file address by itself, without relying on its caller's
    // check.
    QVERIFY(!DesktopUrlOpener().openUrl(QUrl(QStringLiteral("file:///tmp/x"))));
}

void TestSessionDeepLink::browserThatDoesNotOpenStopsTheWait()
{
    auto grabadora = std::make_shared<RecordingUrlOpener>();
    // The attempt is still recorded, but it reports failure. The wait must then be off, since no
    // browser page exists to send a result.
    grabadora->abrir = false;
    auto listener = std::make_shared<DeepLinkService>(0);
    GoogleAuthService google(QUrl(QStringLiteral("http://127.0.0.1:8787/api")), grabadora, listener);
    QCoro::waitFor(google.signInDesktop());
    QCOMPARE(grabadora->opened.size(), 1);
    QVERIFY(!listener->esperando());
}

// The guiless main runs without a display. The moc include below is needed because the Q_OBJECT
// class is defined in a source file.
QTEST_GUILESS_MAIN(TestSessionDeepLink)
#include "tst_session_deep_link.moc"
