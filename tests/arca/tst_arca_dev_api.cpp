// The stand-in API's electronic-invoicing state, switched on and off by its flag.
#include "support/await.h"
#include "support/dev_api_proceso.h"

#include "services/arca_repository.h"

#include <QTest>

class TstArcaDevApi : public QObject {
    Q_OBJECT

private slots:
    void estadoSegunLaBandera_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<bool>("activa");
        QTest::newRow("sin bandera") << QStringList() << false;
        QTest::newRow("con --factura-electronica") << QStringList{QStringLiteral("--factura-electronica")} << true;
    }
    void estadoSegunLaBandera()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(bool, activa);
        DevApiProceso api;
        const QString fallo = api.iniciar(argumentos);
        if (!fallo.isEmpty())
            QSKIP(qPrintable(fallo));
        auto client = api.cliente();
        ArcaRepository repo(client);
        // Signed out, the state is not the shop's to read.
        QCOMPARE(settle(repo.estado()).failure<RequestError>()->statusCode(), 401);

        DevApiProceso::ingresar(*client);

        const ArcaEstado estado = await(repo.estado());
        QCOMPARE(estado.activo, activa);
        QCOMPARE(estado.condicionIva.has_value(), activa);
        const auto configuracion = await(repo.configuracion());
        QCOMPARE(configuracion.has_value(), activa);
        if (activa) {
            QVERIFY(estado.esPrueba());
            QCOMPARE(*estado.condicionIva, QStringLiteral("responsable_inscripto"));
            QCOMPARE(configuracion->condicionIva, QStringLiteral("responsable_inscripto"));
            QVERIFY(configuracion->tieneCertificado);
        }
    }
};

QTEST_MAIN(TstArcaDevApi)
#include "tst_arca_dev_api.moc"
