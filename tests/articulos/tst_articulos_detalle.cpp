// The article detail over the fake API: what it shows of an article and of its stock movements,
// the stock adjustment with its dialog, and who may edit and adjust.
#include "articulo_pantalla_fixture.h"

#include "core/widgets/app_text_field.h"
#include "core/widgets/imagen_de_red.h"
#include "core/widgets/vista_de_datos.h"
#include "screens/articulos/articulo_detail_screen.h"
#include "screens/articulos/articulo_form_screen.h"
#include "screens/articulos/widgets/ajustar_stock_dialog.h"
#include "screens/articulos/widgets/movimiento_stock_item.h"
#include "screens/login/login_screen.h"
#include "support/captura.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {
// A null `nota` or `usuario` leaves its key out of the JSON altogether, so the model meets a
// missing key, not a null one. The user is nested as an object with a `name`, and `cantidad`
// carries the sign of the movement: -6 takes six units out, 30 brings thirty in.
Json movimiento(const char* id, qint64 cantidad, const char* motivo, const char* nota = nullptr, const char* usuario = nullptr)
{
    Json m{{"id", id}, {"cantidad", cantidad}, {"motivo", motivo}, {"created_at", "2026-03-05T12:07:00Z"}};
    if (nota)
        m["nota"] = nota;
    if (usuario)
        m["usuario"] = Json{{"name", usuario}};
    return m;
}

// Encodes a plain 320 x 200 picture in memory, so the tests need no image file. The size matters
// to imagenDeRed(), which expects it scaled to 192 x 120.
QByteArray png()
{
    QImage imagen(320, 200, QImage::Format_RGB32);
    imagen.fill(QColor(0x2E, 0x7D, 0x32));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagen.save(&buffer, "PNG");
    return bytes;
}

// The constructor registers the default answers and abrirDetalle() opens the screen. A test that
// needs another answer registers it on the same route between the two, because the screen asks for
// its data when it opens.
struct Detalle : PantallaArticulo {
    ArticuloDetailScreen* screen = nullptr;

    Detalle()
    {
        // The two movements add up to the article's stock, 30 - 6 = 24, and come newest first. One
        // has neither note nor user and the other has both, so each shape of row is present.
        server.on("GET", u"/articulos/a1"_s, FakeAnswer::json(articuloJson("a1", "Yerba mate suave 1 kg")));
        server.on("GET", u"/articulos/a1/movimientos"_s,
                  FakeAnswer::json(Json{{"data", {movimiento("m2", -6, "venta"), movimiento("m1", 30, "compra", "Factura 12", "Ana")}}}));
    }
    // Signs in, shows the screen and waits until the description label has text, which means that
    // the article has arrived. The movements come from a request of their own and may still be
    // under way, so tests wait for them separately. Returns false if the sign-in, the exposure of
    // the window or that wait fails.
    bool abrirDetalle(const QStringList& permisos = {u"modificar_articulos"_s}, QSize tamano = {1280, 800})
    {
        if (!ingresar(permisos))
            return false;
        // `screen` has to be set before the wait below, since texto() measures visibility against
        // it.
        screen = abrir(new ArticuloDetailScreen(container, u"a1"_s), tamano);
        return screen && QTest::qWaitFor([this] { return texto("articuloDescripcion").size() > 0; });
    }
    // Gives an empty string for a label that is absent as well as for one that is hidden, so a
    // test can compare with QString() to say that nothing is shown. The search covers the top
    // route alone: with the form pushed over the detail, the labels of the detail are not found.
    QString texto(const char* nombre) const
    {
        auto* l = hijo<QLabel>(QString::fromLatin1(nombre));
        return l && l->isVisibleTo(screen) ? l->text() : QString();
    }
    QPushButton* ajustar() const { return hijo<QPushButton>(u"articuloAjustarStock"_s); }
    QListView* lista() const { return hijo<QListView>(u"articuloMovimientos"_s); }
    // The dialog is looked up under the main window, not under the screen, and counts only once it
    // is visible. Returns nullptr if none shows up within the wait.
    AjustarStockDialog* abrirAjuste()
    {
        QTest::mouseClick(ajustar(), Qt::LeftButton);
        AjustarStockDialog* d = nullptr;
        return QTest::qWaitFor([&] { return (d = app->findChild<AjustarStockDialog*>()) && d->isVisible(); }) ? d : nullptr;
    }
    // Static, so that it can also drive a dialog that was created without a main window, as
    // dialogoRechazaSinAvisar() does. It ends by clicking confirm and leaves it to the caller to
    // check whether the dialog accepted.
    static void completar(AjustarStockDialog* d, bool salida, const QString& cantidad, const QString& motivo)
    {
        QTest::mouseClick(d->findChild<QPushButton*>(salida ? u"ajusteSalida"_s : u"ajusteEntrada"_s), Qt::LeftButton);
        // Typing key by key passes through the same input handling as a person's keyboard, which
        // setting the text directly would skip. The sign is not typed: it comes from the button
        // clicked above.
        for (const auto& [nombre, texto] : {std::pair{u"ajusteCantidad"_s, cantidad}, std::pair{u"ajusteMotivo"_s, motivo}}) {
            auto* campo = d->findChild<AppTextField*>(nombre);
            campo->lineEdit()->clear();
            QTest::keyClicks(campo->lineEdit(), texto);
        }
        QTest::mouseClick(d->findChild<QPushButton*>(u"confirmarButton"_s), Qt::LeftButton);
    }
};
} // namespace

// Qt Test runs each private slot as a test, and a slot ending in `_data` supplies the rows for the
// slot of the same name without the ending. The tests build their own server, dialog or fixture as
// locals, so request counts start from zero in each run.
class TstArticulosDetalle : public QObject {
    Q_OBJECT

private slots:
    void muestraElArticuloYSusMovimientos()
    {
        // A fresh fixture for each size, so the second pass signs in and loads again instead of
        // resizing a window that is already filled.
        for (const QSize tamano : {QSize(1280, 800), QSize(800, 700)}) {
            Detalle d;
            Json a = articuloJson("a1", "Yerba mate suave 1 kg");
            // The address has to be absolute and point at the fake server, which then records the
            // download among its requests.
            a["imagen_url"] = (d.server.baseUrl().toString() + u"/imagenes/a1.png"_s).toStdString();
            d.server.on("GET", u"/articulos/a1"_s, FakeAnswer::json(a));
            d.server.on("GET", u"/imagenes/a1.png"_s, FakeAnswer::raw(200, png(), "image/png"));
            QVERIFY(d.abrirDetalle({u"modificar_articulos"_s}, tamano));
            QCOMPARE(d.hijo<QLabel>(u"appTitleBarTitle"_s)->text(), u"Detalle del artículo"_s);
            QCOMPARE(d.texto("articuloDescripcion"), u"Yerba mate suave 1 kg"_s);
            QCOMPARE(d.texto("articuloStock"), u"Stock actual: 24"_s);
            // The API sends prices in hundredths: 270000 is shown as $2700.00 and 450000 as
            // $4500.00.
            QCOMPARE(d.texto("articuloCosto"), u"Precio de costo: $2700.00"_s);
            QCOMPARE(d.texto("articuloVenta"), u"Precio de venta: $4500.00"_s);
            // articuloJson() has no promotion keys, so the line must be missing, hidden or empty.
            QCOMPARE(d.texto("articuloPromocion"), QString());
            QCOMPARE(d.texto("articuloMarca"), u"Marca: Campo Verde"_s);
            QCOMPARE(d.texto("articuloRubro"), u"Rubro: Almacén"_s);
            QCOMPARE(d.texto("articuloCodigo"), u"Código de barras: 7790000000017"_s);
            // abrirDetalle() does not wait for the history, hence the retrying comparison before
            // any row is read.
            QTRY_COMPARE(d.lista()->model()->rowCount(), 2);
            QVERIFY(d.lista()->isVisibleTo(d.screen));
            QCOMPARE(d.lista()->model()->index(0, 0).data().toString(), u"-6 · venta"_s);
            // The picture came from the article's address, without the API's credentials.
            auto* imagen = d.hijo<ImagenDeRed>(u"articuloImagen"_s);
            // The wait comes before the header check on purpose: once the picture is loaded its
            // request is on the server's list, so an empty header there means that none was sent.
            QTRY_VERIFY(imagen->cargada());
            QVERIFY(d.server.requestsTo("GET", u"/imagenes/a1.png"_s).value(0).header("authorization").isEmpty());
            QVERIFY(guardarCaptura(d.app.get(), u"articulo_detalle_%1x%2"_s.arg(tamano.width()).arg(tamano.height())));
        }
    }

    void imagenDeRed_data()
    {
        QTest::addColumn<QString>("direccion");
        QTest::addColumn<bool>("cargada");
        QTest::newRow("una imagen") << u"/imagenes/a1.png"_s << true;
        QTest::newRow("no existe") << u"/imagenes/nada.png"_s << false;
        // This route answers successfully but with JSON, so the failure has to come from decoding
        // the body, unlike the row above, where no answer is registered for the path.
        QTest::newRow("no es una imagen") << u"/articulos/a1"_s << false;
        QTest::newRow("archivo local") << u"file:///etc/hostname"_s << false;
    }
    void imagenDeRed()
    {
        QFETCH(QString, direccion);
        QFETCH(bool, cargada);
        FakeApiServer server;
        server.on("GET", u"/imagenes/a1.png"_s, FakeAnswer::raw(200, png(), "image/png"));
        server.on("GET", u"/articulos/a1"_s, FakeAnswer::json(articuloJson("a1", "Yerba")));
        QWidget ventana;
        auto* imagen = new ImagenDeRed(120, &ventana);
        ventana.show();
        // The spy is connected before setUrl(), because a signal emitted during that call, as an
        // address refused at once might do, would otherwise be missed.
        QSignalSpy terminada(imagen, &ImagenDeRed::terminada);
        imagen->setUrl(direccion.startsWith(u"/"_s) ? server.baseUrl().toString() + direccion : direccion);
        // The signal is expected once per address whether the load works or fails, so it marks the
        // end of the attempt and cargada() tells the outcome.
        QTRY_COMPARE(terminada.size(), 1);
        QCOMPARE(imagen->cargada(), cargada);
        QCOMPARE(imagen->isVisible(), cargada);
        // The picture is 200 pixels high and the widget asks for 120, a factor of 0.6, so the
        // width becomes 320 x 0.6 = 192.
        if (cargada) {
            // Scaled to its height, in proportion.
            QCOMPARE(imagen->sizeHint(), QSize(192, 120));
        }
        // The local file must not turn into a request to the server either.
        if (!direccion.startsWith(u"/"_s))
            QVERIFY(server.requests.isEmpty());
    }

    // `extra` is merged over the base article, `linea` is the text expected and `tono` the value
    // of the label's `promocion` property, which goes with its colour.
    void lineaDePromocion_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("linea");
        QTest::addColumn<QString>("tono");
        QTest::newRow("vigente") << uR"({"precio_promocional": 382500, "promocion_vigente": true})"_s
                                 << u"Precio promocional vigente: $3825.00"_s << u"vigente"_s;
        // With the promotion in force but no promotional price, the line falls back to the sale
        // price: 450000 gives $4500.00.
        QTest::newRow("vigente sin precio") << uR"({"promocion_vigente": true})"_s << u"Precio promocional vigente: $4500.00"_s
                                            << u"vigente"_s;
        // Without `promocion_vigente`, the price and the start date are enough for the scheduled
        // line, on whatever day the test runs. The dates are expected as written in the JSON:
        // 23:59 UTC on 1 April stays 01/04, though zones ahead of UTC are already in 2 April.
        QTest::newRow("programada")
            << uR"({"precio_promocional": 382500, "promocion_desde": "2026-03-05T00:00:00", "promocion_hasta": "2026-04-01T23:59:00Z"})"_s
            << u"Promoción programada: $3825.00 desde 05/03/2026 hasta 01/04/2026"_s << u"programada"_s;
        QTest::newRow("programada sin fin") << uR"({"precio_promocional": 382500, "promocion_desde": "2026-03-05"})"_s
                                            << u"Promoción programada: $3825.00 desde 05/03/2026"_s << u"programada"_s;
        QTest::newRow("sin promoción") << u"{}"_s << QString() << QString();
    }
    void lineaDePromocion()
    {
        QFETCH(QString, extra);
        QFETCH(QString, linea);
        QFETCH(QString, tono);
        Detalle d;
        Json a = articuloJson("a1", "Yerba");
        // update() overwrites the keys that `extra` brings and keeps the rest, so the `{}` row
        // leaves the article as it was.
        a.update(Json::parse(extra.toStdString()));
        // Dropping the stock lets every row also check that an unknown stock is shown as "-" and
        // not as 0.
        a.erase("stock_actual");
        d.server.on("GET", u"/articulos/a1"_s, FakeAnswer::json(a));
        QVERIFY(d.abrirDetalle());
        QCOMPARE(d.texto("articuloPromocion"), linea);
        if (!tono.isEmpty()) {
            auto* promocion = d.hijo<QLabel>(u"articuloPromocion"_s);
            QCOMPARE(promocion->property("promocion").toString(), tono);
            // Its own colours, not the theme's green and slate.
            const QRgb color = tono == u"programada"_s ? 0xFF757575 : 0xFF4CAF50;
            // Style rules reach the palette when the widget is polished; reading the colour
            // earlier could give the one from before.
            promocion->ensurePolished();
            QCOMPARE(promocion->palette().color(promocion->foregroundRole()).rgba(), color);
        }
        QCOMPARE(d.texto("articuloStock"), u"Stock actual: -"_s);
    }

    void filaDeMovimiento_data()
    {
        QTest::addColumn<qint64>("cantidad");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("icono");
        QTest::addColumn<QRgb>("color");
        QTest::newRow("entrada") << qint64(5) << u"+5 · compra"_s << u"arrow_downward"_s << AppColors::green;
        QTest::newRow("salida") << qint64(-3) << u"-3 · compra"_s << u"arrow_upward"_s << AppColors::red;
        // Zero has no sign in the title and takes the icon and colour of an exit: only a quantity
        // above zero counts as an entry.
        QTest::newRow("cero") << qint64(0) << u"0 · compra"_s << u"arrow_upward"_s << AppColors::red;
    }
    void filaDeMovimiento()
    {
        QFETCH(qint64, cantidad);
        QFETCH(QString, titulo);
        QFETCH(QString, icono);
        QFETCH(QRgb, color);
        // The row is built straight from the model, so this needs neither a window nor a server.
        const MovimientoStockItem fila(MovimientoStockModel::fromJson(movimiento("m1", cantidad, "compra")));
        QCOMPARE(fila.titulo, titulo);
        QCOMPARE(fila.icono, icono);
        QCOMPARE(fila.color, QColor::fromRgba(color));
    }

    void subtituloDeMovimiento()
    {
        // Starting from a local time and sending it as UTC keeps the expected text the same in
        // every time zone. On a machine at UTC-3, 09:07 travels as 12:07Z and has to come back as
        // 09:07.
        const QDateTime local(QDate(2026, 3, 5), QTime(9, 7));
        Json m = movimiento("m1", 1, "ajuste");
        m["created_at"] = local.toUTC().toString(Qt::ISODate).toStdString();
        QCOMPARE(MovimientoStockItem(MovimientoStockModel::fromJson(m)).subtitulo, u"05/03/2026 09:07"_s);
        // The user goes before the note, and the subtitle above shows that an absent part leaves
        // no separator behind.
        m["usuario"] = Json{{"name", "Ana"}};
        m["nota"] = "Rotura";
        QCOMPARE(MovimientoStockItem(MovimientoStockModel::fromJson(m)).subtitulo, u"05/03/2026 09:07 · Ana · Rotura"_s);
    }

    void historialVacioOConError_data()
    {
        QTest::addColumn<FakeAnswer>("respuesta");
        QTest::addColumn<QString>("objeto");
        QTest::addColumn<QString>("prefijo");
        QTest::newRow("vacío") << FakeAnswer::json(Json{{"data", Json::array()}}) << u"articuloHistorialVacio"_s
                               << u"Todavía no hay movimientos."_s;
        // An answer without `data` is an error, not an empty history.
        QTest::newRow("sin data") << FakeAnswer::json(Json::object()) << u"articuloHistorialError"_s << u"Error al cargar movimientos: "_s;
        // The quantity is the text "3", which must be reported as an error and not converted to a
        // number.
        QTest::newRow("cantidad en texto") << FakeAnswer::json(Json{{"data", {{{"id", "m"}, {"cantidad", "3"}, {"motivo", "x"}, {"created_at", "2026-03-05T12:00:00Z"}}}}})
                                           << u"articuloHistorialError"_s << u"Error al cargar movimientos: "_s;
    }
    void historialVacioOConError()
    {
        QFETCH(FakeAnswer, respuesta);
        QFETCH(QString, objeto);
        QFETCH(QString, prefijo);
        Detalle d;
        // Replaces the fixture's history before the screen opens; the article keeps its default
        // answer, so only the lower part of the screen fails.
        d.server.on("GET", u"/articulos/a1/movimientos"_s, respuesta);
        QVERIFY(d.abrirDetalle());
        // Only the start of the text is compared, which leaves the detail of the error message
        // free to change.
        QTRY_VERIFY(d.texto(objeto.toLatin1().constData()).startsWith(prefijo));
        // The article stays in view.
        QCOMPARE(d.texto("articuloDescripcion"), u"Yerba mate suave 1 kg"_s);
    }

    void articuloIlegibleMuestraElError()
    {
        Detalle d;
        // A number where text is expected makes the article unreadable although the request itself
        // succeeds.
        d.server.on("GET", u"/articulos/a1"_s, FakeAnswer::json(Json{{"id", "a1"}, {"descripcion", 3}}));
        QVERIFY(d.ingresar());
        // Opened by hand, because abrirDetalle() waits for a description that never appears here
        // and would return false.
        d.screen = d.abrir(new ArticuloDetailScreen(d.container, u"a1"_s));
        auto* vista = d.hijo<VistaDeDatos>(u"articuloDetalleVista"_s);
        QTRY_VERIFY(vista->textoDeError().startsWith(u"Error: "_s));
        QVERIFY(vista->textoDeError().contains(u"descripcion"_s));
        // Nothing to edit yet.
        QTest::mouseClick(d.hijo<QToolButton>(u"articuloEditar"_s), Qt::LeftButton);
        QCOMPARE(d.nav()->top(), d.screen);
    }

    void ajusteEnviaElCuerpoYRecarga_data()
    {
        QTest::addColumn<bool>("salida");
        QTest::addColumn<QString>("cantidad");
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::newRow("entrada") << false << u"5"_s << QByteArray(R"({"cantidad":5,"nota":"Compra"})");
        // The exit button turns 3 into -3, and the spaces around the quantity and the reason are
        // trimmed before sending. The reason travels as `nota`.
        QTest::newRow("salida") << true << u" 3 "_s << QByteArray(R"({"cantidad":-3,"nota":"Compra"})");
    }
    void ajusteEnviaElCuerpoYRecarga()
    {
        QFETCH(bool, salida);
        QFETCH(QString, cantidad);
        QFETCH(QByteArray, cuerpo);
        Detalle d;
        d.server.on("POST", u"/articulos/a1/ajustar-stock"_s, FakeAnswer::json(articuloJson("a1", "Yerba")));
        QVERIFY(d.abrirDetalle());
        // The first load of the history has to be counted before adjusting; otherwise the count of
        // 2 further down would not prove a reload.
        QTRY_COMPARE(d.server.count("GET", u"/articulos/a1/movimientos"_s), 1);
        auto* dialogo = d.abrirAjuste();
        QVERIFY(dialogo);
        QCOMPARE(dialogo->focusWidget(), dialogo->findChild<AppTextField*>(u"ajusteCantidad"_s)->lineEdit());
        d.completar(dialogo, salida, cantidad, u" Compra "_s);
        QTRY_COMPARE(d.server.count("POST", u"/articulos/a1/ajustar-stock"_s), 1);
        // The whole body is compared, so an extra key fails as much as a wrong value.
        QCOMPARE(json::dump(d.server.requestsTo("POST", u"/articulos/a1/ajustar-stock"_s)[0].json()), cuerpo);
        QTRY_COMPARE(d.snack(), u"Stock ajustado"_s);
        // The article and its history are both asked for again, since an adjustment changes the
        // stock as well as the list.
        QTRY_COMPARE(d.server.count("GET", u"/articulos/a1/movimientos"_s), 2);
        QTRY_COMPARE(d.server.count("GET", u"/articulos/a1"_s), 2);
        QVERIFY(d.ajustar()->isEnabled());
    }

    void dialogoRechazaSinAvisar_data()
    {
        QTest::addColumn<QString>("cantidad");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("letras") << u"abc"_s << u"Compra"_s;
        QTest::newRow("cero") << u"0"_s << u"Compra"_s;
        // The direction belongs to the buttons, so a typed minus sign is refused even though the
        // number is whole.
        QTest::newRow("negativa") << u"-4"_s << u"Compra"_s;
        QTest::newRow("con decimales") << u"1,5"_s << u"Compra"_s;
        QTest::newRow("motivo en blanco") << u"4"_s << u"   "_s;
    }
    void dialogoRechazaSinAvisar()
    {
        QFETCH(QString, cantidad);
        QFETCH(QString, motivo);
        // Shown with show() and not run modally, so control stays here and the test can type into
        // it and inspect it.
        AjustarStockDialog dialogo;
        dialogo.show();
        Detalle::completar(&dialogo, false, cantidad, motivo);
        QVERIFY(dialogo.isVisible());
        // An empty `resultado()` with the dialog still open means that confirming was refused.
        // Escape must then close it without leaving a result either.
        QVERIFY(!dialogo.resultado());
        QTest::keyClick(&dialogo, Qt::Key_Escape);
        QVERIFY(!dialogo.isVisible());
        QVERIFY(!dialogo.resultado());
    }

    void ajusteFallidoNoRecarga()
    {
        Detalle d;
        d.server.on("POST", u"/articulos/a1/ajustar-stock"_s,
                    FakeAnswer::json(422, Json{{"message", "Contá el motivo del ajuste."}, {"errors", {{"nota", {"Contá el motivo del ajuste."}}}}}));
        QVERIFY(d.abrirDetalle());
        QTRY_COMPARE(d.server.count("GET", u"/articulos/a1/movimientos"_s), 1);
        d.completar(d.abrirAjuste(), false, u"2"_s, u"Compra"_s);
        QTRY_COMPARE(d.snack(), u"Error al ajustar stock: Contá el motivo del ajuste."_s);
        // By the time the error is on screen the action has ended, so counts that are still 1 show
        // that neither the article nor its history was asked for again.
        QCOMPARE(d.server.count("GET", u"/articulos/a1/movimientos"_s), 1);
        QCOMPARE(d.server.count("GET", u"/articulos/a1"_s), 1);
        QVERIFY(d.ajustar()->isEnabled());
    }

    void unAjusteALaVez()
    {
        Detalle d;
        // An answer that stays pending keeps the adjustment running, so the disabled button can be
        // observed for as long as the test needs.
        d.server.on("POST", u"/articulos/a1/ajustar-stock"_s, FakeAnswer::stall());
        QVERIFY(d.abrirDetalle());
        d.completar(d.abrirAjuste(), false, u"2"_s, u"Compra"_s);
        QTRY_VERIFY(!d.ajustar()->isEnabled());
        QTRY_COMPARE(d.server.count("POST", u"/articulos/a1/ajustar-stock"_s), 1);
        // A click while it runs opens nothing and sends nothing.
        QTest::mouseClick(d.ajustar(), Qt::LeftButton);
        // Gives a dialog opened by the click the chance to appear before the checks. The search
        // also confirms that the first dialog is no longer under the window.
        QCoreApplication::processEvents();
        QVERIFY(!d.app->findChild<AjustarStockDialog*>());
        QCOMPARE(d.server.count("POST", u"/articulos/a1/ajustar-stock"_s), 1);
    }

    void permisos_data()
    {
        QTest::addColumn<QStringList>("permisos");
        QTest::addColumn<bool>("puede");
        QTest::newRow("modificar_articulos") << QStringList{u"modificar_articulos"_s} << true;
        QTest::newRow("solo ventas") << QStringList{u"ingresar_ventas"_s} << false;
    }
    void permisos()
    {
        QFETCH(QStringList, permisos);
        QFETCH(bool, puede);
        Detalle d;
        // Opening succeeds for both rows: without `modificar_articulos` the article can still be
        // read, and only the two buttons are hidden.
        QVERIFY(d.abrirDetalle(permisos));
        QCOMPARE(d.hijo<QToolButton>(u"articuloEditar"_s)->isVisibleTo(d.screen), puede);
        QCOMPARE(d.ajustar()->isVisibleTo(d.screen), puede);
    }

    void editarAbreElFormulario()
    {
        Detalle d;
        QVERIFY(d.abrirDetalle());
        QTest::mouseClick(d.hijo<QToolButton>(u"articuloEditar"_s), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<ArticuloFormScreen*>(d.nav()->top()));
        // hijo() searches the top route, so this field belongs to the form, which is already
        // filled with the article of the detail. The depth of 2 shows that the detail stays
        // underneath.
        QCOMPARE(d.hijo<AppTextField>(u"articulo_descripcion"_s)->text(), u"Yerba mate suave 1 kg"_s);
        QCOMPARE(d.nav()->depth(), 2);
    }

    void alCerrarSesionVaAlIngreso()
    {
        Detalle d;
        QVERIFY(d.abrirDetalle());
        // Runs the logout to its end; the change of route may follow later, so it is waited for.
        await(d.controller()->logout());
        QTRY_VERIFY(qobject_cast<LoginScreen*>(d.nav()->top()));
    }

    void capturaDelDialogo()
    {
        Detalle d;
        QVERIFY(d.abrirDetalle({u"modificar_articulos"_s}, {800, 700}));
        auto* dialogo = d.abrirAjuste();
        QVERIFY(dialogo);
        QVERIFY(guardarCaptura(dialogo, u"ajustar_stock_dialog"_s));
        // A QPointer becomes null when the dialog is destroyed, which a raw pointer cannot tell.
        // Waiting for that lets the action behind the button finish before the fixture takes the
        // window down.
        QPointer<QDialog> cerrado(dialogo);
        dialogo->reject();
        QTRY_VERIFY(!cerrado); // the waiting action resumed and let go of it
    }
};

// Creates the QApplication that the widgets need. The include after it is required because a
// Q_OBJECT class declared in a .cpp file has its generated code in the .moc.
QTEST_MAIN(TstArticulosDetalle)
#include "tst_articulos_detalle.moc"
