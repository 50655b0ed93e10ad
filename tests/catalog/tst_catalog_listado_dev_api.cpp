// The catalogue file and the bulk price update of the stand-in API process, through the real
// article repository: what the download gives, the upload takes back and really changes.
#include "app/main_app.h"
#include "app/navigator.h"
#include "core/network/validation_errors.h"
#include "core/theme/app_theme.h"
#include "providers/auth_providers.h"
#include "providers/core_providers.h"
#include "providers/offline_providers.h"
#include "screens/articulos/articulos_list_screen.h"
#include "screens/articulos/stock_faltante_screen.h"
#include "services/articulos_repository.h"
#include "support/await.h"
#include "support/dev_api_proceso.h"
#include "support/lector_csv.h"
#include "support/memory_protected_store.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
QString mensaje(const Settled<ImportacionArticulos>& s)
{
    const auto e = s.failure<RequestError>();
    return e ? ValidationErrors::fromRequestError(*e).message : QString();
}
} // namespace

class TstCatalogListadoDevApi : public QObject {
    Q_OBJECT

private slots:
    void exportarImportarYActualizarPrecios()
    {
        DevApiProceso api;
        const QString fallo = api.iniciar();
        if (!fallo.isEmpty())
            QSKIP(qPrintable(fallo));
        auto client = api.cliente();
        DevApiProceso::ingresar(*client);
        QTemporaryDir dir;
        ArticulosRepository repo(std::make_shared<ArticulosApiService>(client), std::make_shared<AppDatabase>(dir.path()));

        // The download: UTF-8 with its mark, a header, one line per article, accents intact.
        const QByteArray csv = await(repo.exportar());
        QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
        auto filas = leerCsv(QString::fromUtf8(csv)); // the decoder drops the mark
        QCOMPARE(filas.first().first(), u"codigo_barras"_s);
        QCOMPARE(filas.size(), 37);
        const int descripcion = int(filas.first().indexOf(u"descripcion"_s));
        const int venta = int(filas.first().indexOf(u"precio_venta"_s));
        QCOMPARE(filas[3][descripcion], u"Azúcar 1 kg"_s);

        // Uploaded back as it came, it changes every article and misses none.
        auto igual = await(repo.importar(csv, u"articulos.csv"_s));
        QCOMPARE(igual.actualizados, 36);
        QVERIFY(igual.noEncontrados.isEmpty());

        // A new price and an unknown code: the article really changes, the code is reported.
        const QString codigo = filas[3][0];
        filas[3][venta] = u"1234,50"_s;
        QString editado = u"codigo_barras;precio_venta\r\n"_s + codigo + u";1234,50\r\n0000000;10\r\n"_s;
        auto cambio = await(repo.importar(editado.toUtf8(), u"cambios.csv"_s));
        QCOMPARE(cambio.actualizados, 1);
        QCOMPARE(cambio.noEncontrados, QStringList{u"0000000"_s});
        const auto azucar = await(repo.listar(u"Azúcar"_s));
        QCOMPARE(azucar.data.size(), 1);
        QCOMPARE(azucar.data[0].precioVenta, 123450);

        // Refused with the reason, and nothing applied: a file that is not a catalogue, a bad price.
        QCOMPARE(mensaje(settle(repo.importar(QByteArray("\x89PNG\r\n\x1a\n\0\0", 10), u"foto.csv"_s))),
                 u"El archivo no es un CSV de texto (UTF-8)."_s);
        QCOMPARE(mensaje(settle(repo.importar("nombre,precio\nYerba,10\n", u"otra.csv"_s))),
                 u"El archivo no tiene la columna codigo_barras: no parece un catálogo exportado."_s);
        const QString malo = u"codigo_barras;precio_venta\r\n"_s + codigo + u";1\r\n7790000000002;doce\r\n"_s;
        QCOMPARE(mensaje(settle(repo.importar(malo.toUtf8(), u"malo.csv"_s))), u"Fila 3: precio_venta «doce» no es un precio."_s);
        QCOMPARE(await(repo.listar(u"Azúcar"_s)).data[0].precioVenta, 123450);

        // The bulk update: 10 % more on one brand's sale prices.
        const auto antes = await(repo.listar(u"Detergente"_s)).data[0].precioVenta;
        const qint64 n = await(repo.actualizarPreciosMasivo(u"precio_venta"_s, u"Brillo"_s, std::nullopt, u"porcentaje"_s, 10));
        QVERIFY(n >= 1);
        QCOMPARE(await(repo.listar(u"Detergente"_s)).data[0].precioVenta, antes + antes / 10);
    }

    // The screens as a person uses them against the stand-in: the list searches, the report lists.
    void pantallasContraLaApiDeDemostracion()
    {
        DevApiProceso api;
        const QString fallo = api.iniciar();
        if (!fallo.isEmpty())
            QSKIP(qPrintable(fallo));
        AppTheme::light().apply(*qApp);
        ApiClientSettings ajustes;
        ajustes.baseUrl = api.base;
        QTemporaryDir datos;
        ProviderContainer container;
        container.overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(ajustes));
        container.overrideWithValue(protectedStoreProvider, std::shared_ptr<ProtectedStore>(std::make_shared<MemoryProtectedStore>()));
        container.overrideWithValue(appDocumentsDirectoryProvider, std::make_shared<QString>(datos.path()));
        auto sesion = container.read(authControllerProvider);
        QTRY_VERIFY(!sesion->state().isLoading);
        await(sesion->login(u"admin@demo.ordavio"_s, u"demo-admin"_s));
        QVERIFY(usuarioDe(sesion->state()));

        MainApp app(container);
        app.resize(1280, 800);
        app.show();
        auto* lista = new ArticulosListScreen(container);
        app.navigator()->push(lista);
        auto* filas = lista->findChild<QListView*>(u"articulosLista"_s);
        QTRY_COMPARE(filas->model()->rowCount(), 36);
        QTest::keyClicks(lista->findChild<QLineEdit*>(u"articulosBuscar"_s), u"yerba"_s);
        QTRY_COMPARE(filas->model()->rowCount(), 2);

        auto* informe = new StockFaltanteScreen(container);
        app.navigator()->push(informe);
        auto* faltantes = informe->findChild<QListView*>(u"faltantesLista"_s);
        QTRY_VERIFY(faltantes->isVisible());
        QVERIFY(faltantes->model()->rowCount() > 0);
    }
};

QTEST_MAIN(TstCatalogListadoDevApi)
#include "tst_catalog_listado_dev_api.moc"
