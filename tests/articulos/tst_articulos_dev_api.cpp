// The article form and detail requests against the stand-in API process: created articles with
// their opening stock, the form's rules as 422 field errors, and stock adjustments with their
// movements.
#include "support/await.h"
#include "support/dev_api_proceso.h"

#include "core/network/validation_errors.h"
#include "services/articulos_repository.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
struct Api {
    DevApiProceso proceso;
    QTemporaryDir dir;
    std::shared_ptr<ApiClient> client;
    std::unique_ptr<ArticulosRepository> repo;

    QString iniciar()
    {
        if (const QString fallo = proceso.iniciar(); !fallo.isEmpty())
            return fallo;
        ApiClientSettings ajustes;
        ajustes.baseUrl = proceso.base;
        client = std::make_shared<ApiClient>(ajustes);
        const Json credenciales{{"email", "admin@demo.ordavio"}, {"password", "demo-admin"}};
        const ApiResponse login = await(client->post(u"/login"_s, credenciales));
        client->setToken(QString::fromStdString(login.data.at("token").get<std::string>()));
        repo = std::make_unique<ArticulosRepository>(std::make_shared<ArticulosApiService>(client),
                                                     std::make_shared<AppDatabase>(dir.path()));
        return {};
    }
    // The field and message of the 422 that `tarea` fails with; empty when it did not.
    template <class T>
    QString campoRechazado(QCoro::Task<T> tarea)
    {
        const auto s = settle(std::move(tarea));
        const auto e = s.template failure<RequestError>();
        if (!e || e->statusCode() != 422)
            return {};
        const auto errores = ValidationErrors::fromRequestError(*e);
        return errores.errors.isEmpty() ? QString() : errores.errors.first().first;
    }
};

Json formulario(const char* descripcion, qint64 venta)
{
    return Json{{"descripcion", descripcion}, {"precio_costo", 100}, {"precio_venta", venta}, {"precio_promocional", nullptr},
                {"promocion_desde", nullptr},  {"promocion_hasta", nullptr}, {"stock_minimo", nullptr},  {"alicuota_iva", 21.0}};
}
} // namespace

class TstArticulosDevApi : public QObject {
    Q_OBJECT

private slots:
    void crearEditarYAjustar()
    {
        Api api;
        if (const QString fallo = api.iniciar(); !fallo.isEmpty())
            QSKIP(qPrintable(fallo));

        // Created with opening stock and a promotion that runs through today.
        Json nuevo = formulario("Mate de calabaza", 800000);
        nuevo["codigo_barras"] = "7791112223334";
        nuevo["precio_promocional"] = 700000;
        nuevo["promocion_desde"] = QDate::currentDate().toString(Qt::ISODate).toStdString();
        nuevo["promocion_hasta"] = QDate::currentDate().toString(Qt::ISODate).toStdString();
        nuevo["stock_inicial"] = 12;
        const ArticuloModel creado = await(api.repo->crear(nuevo));
        QCOMPARE(creado.stockActual, 12);
        QVERIFY(creado.promocionVigente);
        QCOMPARE(creado.precioVigente, 700000);
        auto movimientos = await(api.repo->movimientos(creado.id));
        QCOMPARE(movimientos.size(), 1);
        QCOMPARE(movimientos[0].cantidad, 12);

        // The edit keeps what it does not send and turns the promotion off.
        Json cambio = formulario("Mate de calabaza grande", 900000);
        cambio["marca"] = "Artesanal";
        const ArticuloModel editado = await(api.repo->actualizar(creado.id, cambio));
        QCOMPARE(editado.descripcion, u"Mate de calabaza grande"_s);
        QCOMPARE(editado.codigoBarras, u"7791112223334"_s);
        QVERIFY(!editado.precioPromocional && !editado.promocionVigente);
        QCOMPARE(editado.precioVigente, 900000);

        // Out, then in: the stock and the history follow, newest first.
        await(api.repo->ajustarStock(creado.id, -5, u"Rotura"_s));
        await(api.repo->ajustarStock(creado.id, 2, u"Devolución"_s));
        QCOMPARE(await(api.repo->ver(creado.id)).stockActual, 9);
        movimientos = await(api.repo->movimientos(creado.id));
        QCOMPARE(movimientos.size(), 3);
        QCOMPARE(movimientos[0].cantidad, 2);
        QCOMPARE(movimientos[0].nota, u"Devolución"_s);
        QCOMPARE(movimientos[1].cantidad, -5);
        QVERIFY(movimientos[0].usuarioNombre.has_value());
    }

    void reglasDelFormulario()
    {
        Api api;
        if (const QString fallo = api.iniciar(); !fallo.isEmpty())
            QSKIP(qPrintable(fallo));
        Json sinDescripcion = formulario("  ", 100);
        QCOMPARE(api.campoRechazado(api.repo->crear(sinDescripcion)), u"descripcion"_s);
        Json promoCara = formulario("Pan", 100);
        promoCara["precio_promocional"] = 100;
        QCOMPARE(api.campoRechazado(api.repo->crear(promoCara)), u"precio_promocional"_s);
        // The barcode of another article of the demo shop.
        const auto demo = await(api.repo->listar(std::nullopt)).data;
        const ArticuloModel primero = demo.value(0), segundo = demo.value(1);
        Json repetido = formulario("Pan", 100);
        repetido["codigo_barras"] = primero.codigoBarras.value_or(QString()).toStdString();
        QCOMPARE(api.campoRechazado(api.repo->crear(repetido)), u"codigo_barras"_s);
        QCOMPARE(api.campoRechazado(api.repo->actualizar(segundo.id, repetido)), u"codigo_barras"_s);
        // Its own code is no conflict.
        QCOMPARE(await(api.repo->actualizar(primero.id, repetido)).descripcion, u"Pan"_s);

        QCOMPARE(api.campoRechazado(api.repo->ajustarStock(primero.id, 0, u"Nada"_s)), u"cantidad"_s);
        QCOMPARE(api.campoRechazado(api.repo->ajustarStock(primero.id, 3, u"  "_s)), u"nota"_s);
    }
};

QTEST_MAIN(TstArticulosDevApi)
#include "tst_articulos_dev_api.moc"
