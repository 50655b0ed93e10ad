/*
 * Takes one entry through its whole life in the keychain: absent, written, overwritten, removed.
 * Each check relies on the steps before it.
 */
#include "services/protected_store.h"
#include "support/await.h"

#include <QTest>

// The real system keychain, once, against a Secret Service started for the test.
class TestKeychain : public QObject {
    Q_OBJECT
private slots:
    void saveReadDelete()
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("needs a session bus with a Secret Service (run through ctest)");
        KeychainStore store(QStringLiteral("Ordavio-test"));
        const QString key = QStringLiteral("auth_token");
        // Also clears an entry left by an interrupted run, so the read below starts from nothing.
        await(store.remove(key)); // deleting what is not there succeeds
        QVERIFY(!await(store.read(key)).has_value());
        // The ñ is outside ASCII, so a store that garbled the encoding would fail the comparison.
        await(store.write(key, QStringLiteral("tok-ñ-123")));
        QCOMPARE(await(store.read(key)), std::optional<QString>(QStringLiteral("tok-ñ-123")));
        await(store.write(key, QStringLiteral("otro")));
        QCOMPARE(await(store.read(key)), std::optional<QString>(QStringLiteral("otro")));
        await(store.remove(key));
        QVERIFY(!await(store.read(key)).has_value());
        await(store.remove(key));
    }
};

QTEST_MAIN(TestKeychain)
#include "tst_keychain.moc"
