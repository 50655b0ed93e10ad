// The notices and the missing-stock report of the stand-in API process, read by the real repository.
#include "services/notificaciones_repository.h"
#include "support/await.h"
#include "support/dev_api_proceso.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TstNotificacionesDevApi : public QObject {
    Q_OBJECT

private slots:
    void informeYAvisosDelCatalogoDeDemostracion()
    {
        DevApiProceso api;
        const QString fallo = api.iniciar();
        if (!fallo.isEmpty())
            QSKIP(qPrintable(fallo));
        auto client = api.cliente();
        NotificacionesRepository repo(client);

        // Without a session the server refuses; the failure reaches the caller.
        QCOMPARE(settle(repo.faltantes()).failure<RequestError>()->statusCode(), 401);

        DevApiProceso::ingresar(*client);

        const FaltantesModel informe = await(repo.faltantes());
        QVERIFY(!informe.data.isEmpty());
        qint64 sinStock = 0;
        for (const auto& f : informe.data) {
            QVERIFY(f.stockActual <= f.stockMinimo);
            QCOMPARE(f.faltan, f.stockMinimo - f.stockActual);
            sinStock += f.stockActual <= 0 ? 1 : 0;
        }
        QCOMPARE(informe.sinStock, sinStock);
        QVERIFY(sinStock > 0);
        QVERIFY(informe.data.first().stockActual <= 0); // out of stock first

        const NotificacionesModel avisos = await(repo.listar());
        QCOMPARE(avisos.total, avisos.data.size());
        QCOMPARE(avisos.data.size(), 2);
        QVERIFY(avisos.data[0].esAlerta());
        QCOMPARE(avisos.data[0].cantidad, sinStock);
        QCOMPARE(avisos.data[1].cantidad, informe.data.size() - sinStock);
        QCOMPARE(avisos.data[1].tipo, u"stock"_s);
    }
};

QTEST_MAIN(TstNotificacionesDevApi)
#include "tst_notificaciones_dev_api.moc"
