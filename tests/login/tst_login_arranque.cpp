/*
 * Checks start-up in three parts: whether the environment file lets the application go on, which
 * port the listener gets from the process environment, and what a whole start ends with. The first
 * two are table-driven and call the Arranque functions directly. The last two cases run arrancar
 * with a ProviderContainer, once stopped by a missing file and once through to the login screen
 * against a fake server. The port variable belongs to the process, so it is shared by the tests
 * and has to be cleared between them.
 */
#include "login_fixture.h"

#include "screens/login/login_screen.h"

#include <QTcpServer>
#include <QTemporaryFile>

namespace {
// A file with this content, kept until the end of the test.
QString archivo(QTemporaryDir& dir, const QByteArray& content)
{
    // The directory belongs to the caller because QTemporaryDir deletes its contents when
    // destroyed. An empty return means the file could not be opened or was not written whole.
    const QString path = dir.filePath(QStringLiteral(".env"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        return {};
    return path;
}
} // namespace

class TestLoginArranque : public QObject {
    Q_OBJECT
private slots:
    // Runs after each data row too, so a port set by one row or test does not reach the next.
    void cleanup() { qunsetenv(Arranque::kVariablePuerto); }

    void entornoEmpaquetado() { QCOMPARE(Arranque::verificarEntorno(), std::nullopt); }

    void entorno_data()
    {
        QTest::addColumn<bool>("existe");
        QTest::addColumn<QByteArray>("contenido");
        QTest::addColumn<QString>("error"); // a part of the message; empty: start-up goes on
        QTest::newRow("falta") << false << QByteArray() << "No se encontró";
        QTest::newRow("vacío") << true << QByteArray() << "está vacío";
        // Emptiness is judged by size, not by meaning: zero bytes stop the start, while blanks or
        // a lone newline pass.
        QTest::newRow("solo blancos") << true << QByteArray(" \n\n") << "";
        QTest::newRow("un salto de línea") << true << QByteArray("\n") << "";
        QTest::newRow("con cualquier contenido") << true << QByteArray("X=1\n") << "";
    }
    void entorno()
    {
        QFETCH(bool, existe);
        QFETCH(QByteArray, contenido);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString path = existe ? archivo(dir, contenido) : dir.filePath(QStringLiteral(".env"));
        QVERIFY(!path.isEmpty());
        const auto resultado = Arranque::verificarEntorno(path);
        QCOMPARE(resultado.has_value(), !error.isEmpty());
        if (resultado)
            QVERIFY2(resultado->contains(error), qPrintable(*resultado));
    }

    // Without the environment asset nothing starts: no listener, no window.
    void sinEntornoNoArranca()
    {
        QTemporaryDir dir;
        ProviderContainer container;
        const auto r = await(Arranque::arrancar(container, dir.filePath(QStringLiteral("falta.env"))));
        QVERIFY(!r.app);
        QVERIFY(r.error.contains(QStringLiteral("No se encontró")));
        QVERIFY(!container.isAlive(deepLinkServiceProvider));
    }

    void puerto_data()
    {
        QTest::addColumn<QByteArray>("valor");
        QTest::addColumn<int>("puerto");
        QTest::newRow("sin variable") << QByteArray() << 8888;
        QTest::newRow("uno libre") << QByteArray("0") << 0;
        QTest::newRow("elegido") << QByteArray("9123") << 9123;
        QTest::newRow("texto") << QByteArray("abc") << 8888;
        // 70000 does not fit in 16 bits. It has to give the default 8888, not the wrapped value
        // 70000 - 65536 = 4464.
        QTest::newRow("fuera de rango") << QByteArray("70000") << 8888;
    }
    void puerto()
    {
        QFETCH(QByteArray, valor);
        QFETCH(int, puerto);
        if (!valor.isEmpty())
            qputenv(Arranque::kVariablePuerto, valor);
        QCOMPARE(int(Arranque::puertoDelListener()), puerto);
    }

    // The listener's port taken by another program: the application still reaches the login screen.
    void puertoOcupadoLlegaAlLogin()
    {
        QTcpServer ocupado;
        // Port 0 lets the system pick a free port, which stays taken while ocupado lives.
        QVERIFY(ocupado.listen(QHostAddress::LocalHost, 0));
        qputenv(Arranque::kVariablePuerto, QByteArray::number(ocupado.serverPort()));

        FakeApiServer server;
        auto store = std::make_shared<MemoryProtectedStore>();
        ProviderContainer container;
        container.overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(server.clientSettings()));
        container.overrideWithValue(protectedStoreProvider, std::shared_ptr<ProtectedStore>(store));
        const auto r = await(Arranque::arrancar(container));
        QVERIFY2(r.app, qPrintable(r.error));
        std::unique_ptr<MainApp> app(r.app);
        QCOMPARE(app->windowTitle(), QStringLiteral("Ordavio"));
        QVERIFY(!container.read(deepLinkServiceProvider)->isListening());
        QTRY_VERIFY(qobject_cast<LoginScreen*>(app->navigator()->top()));
        QCOMPARE(app->navigator()->depth(), 1);
        // The window and its deferred deletions go while the container and the server still exist,
        // since both are locals of this function.
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QTEST_MAIN(TestLoginArranque)
#include "tst_login_arranque.moc"
