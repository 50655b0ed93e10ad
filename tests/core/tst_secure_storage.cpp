/*
 * Runs SecureStorageService over an in-memory store that the tests fill and inspect directly, with
 * a callback supplying the machine id. A device id comes from the store if the key exists, else it
 * is derived from the machine id, else it is random; a new one is saved so that later calls repeat
 * it. Pairing and token entries are written and deleted through the same store, and a failing read
 * reaches the caller as an exception.
 */
#include "services/secure_storage_service.h"
#include "support/await.h"
#include "support/memory_protected_store.h"

#include <QTest>
#include <QUuid>

class TestSecureStorage : public QObject {
    Q_OBJECT
private slots:
    void storedDeviceIdWins_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("an id") << "mi-caja-1";
        QTest::newRow("empty text") << "";
    }
    void storedDeviceIdWins()
    {
        QFETCH(QString, stored);
        auto store = std::make_shared<MemoryProtectedStore>();
        // A key holding empty text still counts as stored. Testing for emptiness instead of
        // presence would replace it with a new id and fail the second row.
        store->values.insert("device_id", stored);
        int machineAsked = 0;
        SecureStorageService s(store, [&] { ++machineAsked; return QByteArray("GUID-1"); });
        QCOMPARE(await(s.getOrCreateDeviceId()), stored);
        QCOMPARE(machineAsked, 0);
        QCOMPARE(store->values.value("device_id"), stored);
    }

    void versionFiveOfTheMachineId()
    {
        auto store = std::make_shared<MemoryProtectedStore>();
        int machineAsked = 0;
        SecureStorageService s(store, [&] { ++machineAsked; return QByteArray("564D7A6B-1F2E-4C3D-9A8B-7C6D5E4F3A2B"); });
        const QString id = await(s.getOrCreateDeviceId());
        // Name-based SHA-1 in the URL namespace, computed independently of the code under test.
        QCOMPARE(id, QStringLiteral("4e374df9-244f-5016-a171-8600b95fb47d"));
        // Qt names version 5 Sha1 and version 4 Random.
        QCOMPARE(QUuid::fromString(id).version(), QUuid::Sha1);
        QCOMPARE(store->values.value("device_id"), id);
        // The second call is answered from the store, which is why the machine is asked once in
        // all.
        QCOMPARE(await(s.getOrCreateDeviceId()), id);
        QCOMPARE(machineAsked, 1);
    }

    void versionFourWithoutMachineId_data()
    {
        QTest::addColumn<bool>("throws");
        QTest::newRow("empty id") << false;
        QTest::newRow("facility fails") << true;
    }
    void versionFourWithoutMachineId()
    {
        QFETCH(bool, throws);
        auto store = std::make_shared<MemoryProtectedStore>();
        // The return type is spelled out because it cannot be deduced from the braces in the last
        // return.
        SecureStorageService s(store, [throws]() -> QByteArray {
            if (throws)
                throw std::runtime_error("no machine info");
            return {};
        });
        const QString id = await(s.getOrCreateDeviceId());
        QCOMPARE(QUuid::fromString(id).version(), QUuid::Random);
        // A fresh random id would differ on each call, so equality shows that the first one was
        // saved.
        QCOMPARE(await(s.getOrCreateDeviceId()), id);
        QCOMPARE(store->values.value("device_id"), id);
    }

    void pairingSessionAndToken()
    {
        auto store = std::make_shared<MemoryProtectedStore>();
        SecureStorageService s(store);
        await(s.deletePairingSession()); // nothing stored: still fine
        QVERIFY(!await(s.getPairingSessionId()).has_value());
        await(s.savePairingSession("ses-1", "tok-1"));
        QCOMPARE(*await(s.getPairingSessionId()), QStringLiteral("ses-1"));
        QCOMPARE(*await(s.getPairingSessionToken()), QStringLiteral("tok-1"));
        await(s.deletePairingSession());
        // Looks in the store itself, so an entry left behind as empty text would be caught too.
        QVERIFY(!store->values.contains("sesion_pos_id"));
        QVERIFY(!store->values.contains("sesion_pos_pairing_token"));

        await(s.saveToken("secreto"));
        QCOMPARE(store->values.value("auth_token"), QStringLiteral("secreto"));
        await(s.deleteToken());
        QVERIFY(!await(s.getToken()).has_value());
    }

    void storeFailuresReachTheCaller()
    {
        auto store = std::make_shared<MemoryProtectedStore>();
        store->failReads = true;
        SecureStorageService s(store);
        // A failed read must not pass for a missing token, which getToken reports as an empty
        // optional.
        QVERIFY_THROWS_EXCEPTION(ProtectedStoreError, await(s.getToken()));
    }
};

QTEST_MAIN(TestSecureStorage)
#include "tst_secure_storage.moc"
