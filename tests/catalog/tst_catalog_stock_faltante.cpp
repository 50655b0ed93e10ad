// The missing-stock report: its reading, its CSV and its screen, over the fake API.
#include "ui/ui_sesion.h"

#include "app/main_app.h"
#include "app/navigator.h"
#include "app/snack_bar.h"
#include "core/theme/app_theme.h"

#include "providers/notificaciones_providers.h"
#include "screens/articulos/articulo_detail_screen.h"
#include "screens/articulos/stock_faltante_screen.h"
#include "support/captura.h"
#include "support/dialogo_de_archivos_de_prueba.h"
#include "support/lector_csv.h"

#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {
// Builds one row of the report as the server would send it. Without a marca the key is left out,
// not set to null, so the reading meets a missing key. The caller passes faltan and nothing here
// derives it, so keep it in step with the rest: minimum 5 with stock 3 gives 2.
Json fila(const char* id, const char* descripcion, qint64 stock, qint64 minimo, qint64 faltan, const char* marca = nullptr)
{
    Json f{{"id", id}, {"descripcion", descripcion}, {"stock_actual", stock}, {"stock_minimo", minimo}, {"faltan", faltan}};
    if (marca)
        f["marca"] = marca;
    return f;
}

// One row with no stock, one below its minimum and one exactly at it, where nothing is missing and
// there is no brand. The summary and CSV tests count on these three rows in this order.
Json tresFilas()
{
    return Json::array({fila("a1", "Esponja de cocina", 0, 5, 5, "Brillo"), fila("a2", "Yerba compuesta 500 g", 3, 5, 2, "Campo Verde"),
                        fila("a3", "Café molido 250 g", 5, 5, 0)});
}

// A model filled by hand, without going through fromJson. Its marca, rubro and codigoBarras stay
// unset, so their CSV cells come out empty unless a test fills them.
FaltanteModel faltante(const QString& descripcion)
{
    FaltanteModel f;
    f.id = u"a1"_s;
    f.descripcion = descripcion;
    f.stockActual = 2;
    f.stockMinimo = 5;
    f.faltan = 3;
    return f;
}

// The report screen in a main window, signed in over the fake API, with file dialogs the test answers.
struct Informe {
    // Declared first so that it is destroyed last: the app and the screen use its container until
    // they are gone.
    UiSesion f;
    // Shared with the container, so a test can set the answer or read the recorded requests after
    // the screen has been built.
    std::shared_ptr<DialogoDeArchivosDePrueba> dialogo = std::make_shared<DialogoDeArchivosDePrueba>();
    std::unique_ptr<MainApp> app;
    // The navigator receives the screen, and this pointer just watches it. It turns null once the
    // screen is deleted, which is how a test sees that a visit has ended.
    QPointer<StockFaltanteScreen> pantalla;

    // The dialog override and the server's answer go in before the screen opens, because opening
    // it is what starts the reading. A test can still replace the answer later through f.server.
    explicit Informe(FakeAnswer respuesta, QSize tamano = {1280, 800})
    {
        AppTheme::light().apply(*qApp);
        f.container.overrideWithValue(dialogoDeArchivosProvider, std::shared_ptr<DialogoDeArchivos>(dialogo));
        f.server.on("GET", u"/articulos/stock-bajo"_s, respuesta);
        // A QVERIFY here would just return from the constructor and let the test go on with a null
        // app, so a failed sign-in aborts the run.
        if (!f.ingresarComo(UiSesion::usuario({}, {u"modificar_articulos"_s})))
            qFatal("No se pudo ingresar");
        app = std::make_unique<MainApp>(f.container);
        app->resize(tamano);
        app->show();
        abrir();
    }
    // Also called by a test after popping the screen, to make a second visit with the same session
    // and the same request counts.
    void abrir()
    {
        pantalla = new StockFaltanteScreen(f.container);
        app->navigator()->push(pantalla);
    }
    // Looks the widget up by object name and type, and gives null when there is no match. Renaming
    // a widget in the screen therefore breaks the tests that dereference the result.
    template <class T>
    T* hijo(const char* nombre) const
    {
        return pantalla->findChild<T*>(QString::fromLatin1(nombre));
    }
    QToolButton* guardar() const { return hijo<QToolButton>("guardarPlanillaButton"); }
    // A widget that does not exist yet counts as not visible, so QTRY_VERIFY can poll this while
    // the report is still loading.
    bool visible(const char* nombre) const
    {
        auto* w = hijo<QWidget>(nombre);
        return w && w->isVisible();
    }
    // An empty text means that no message is on show, whatever text the bar may still hold.
    QString snack() const { return app->snackBar()->isVisible() ? app->snackBar()->text() : QString(); }
};
} // namespace

// Each slot ending in _data fills the table for the slot of the same name, which runs once per row
// and fetches the columns by name. Tests that need the screen build their own Informe, so no
// session or request count passes from one to the next.
class TstCatalogStockFaltante : public QObject {
    Q_OBJECT

private slots:
    void desdeJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("filas"); // -1: the reading fails
        QTest::addColumn<int>("sinStock");
        const QByteArray item = R"({"id":"a1","descripcion":"Yerba","stock_actual":0,"stock_minimo":5,"faltan":5})";
        QTest::newRow("completo") << (R"({"sin_stock":1,"data":[)" + item + "]}") << 1 << 1;
        // Both rows have zero stock, yet the expected count is 0: sin_stock comes from the answer
        // and is not recounted from the rows.
        QTest::newRow("sin sin_stock") << (R"({"data":[)" + item + "," + item + "]}") << 2 << 0;
        QTest::newRow("sin_stock nulo") << QByteArray(R"({"sin_stock":null,"data":[]})") << 0 << 0;
        QTest::newRow("sin data") << QByteArray(R"({"sin_stock":1})") << -1 << 0;
        QTest::newRow("data no es lista") << QByteArray(R"({"data":{}})") << -1 << 0;
        QTest::newRow("fila que no es objeto") << QByteArray(R"({"data":["a1"]})") << -1 << 0;
        QTest::newRow("sin faltan") << QByteArray(R"({"data":[{"id":"a1","descripcion":"Y","stock_actual":0,"stock_minimo":5}]})")
                                    << -1 << 0;
        // JSON parses 1.0 as a floating-point number, and the reading refuses it even though its
        // value is whole.
        QTest::newRow("stock con decimales")
            << QByteArray(R"({"data":[{"id":"a1","descripcion":"Y","stock_actual":1.0,"stock_minimo":5,"faltan":4}]})") << -1 << 0;
        QTest::newRow("marca no es texto")
            << QByteArray(R"({"data":[{"id":"a1","descripcion":"Y","marca":3,"stock_actual":1,"stock_minimo":5,"faltan":4}]})")
            << -1 << 0;
        QTest::newRow("sin_stock como texto") << QByteArray(R"({"sin_stock":"1","data":[]})") << -1 << 0;
    }
    void desdeJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, filas);
        QFETCH(int, sinStock);
        // Both outcomes are checked by the same column. If a bad input were accepted, its size
        // could not equal -1 and the first comparison would fail; if a good one threw, the catch
        // would compare its row count with -1 and fail too.
        try {
            const auto m = FaltantesModel::fromJson(Json::parse(json.toStdString()));
            QCOMPARE(m.data.size(), filas);
            QCOMPARE(m.sinStock, sinStock);
            // An empty list is a valid report, and data[0] must not be touched then.
            if (filas > 0) {
                QCOMPARE(m.data[0].id, u"a1"_s);
                QCOMPARE(m.data[0].faltan, 5);
                QVERIFY(!m.data[0].marca && !m.data[0].rubro && !m.data[0].codigoBarras);
            }
        } catch (const FormatoError&) {
            QCOMPARE(filas, -1);
        }
    }

    // Pins the whole output: the byte order mark, semicolons between cells, and CRLF after the
    // last row as well. Unset marca and rubro leave empty cells, hence the three semicolons in a
    // row before 779.
    void csvDeUnaFila()
    {
        FaltantesModel m;
        FaltanteModel f = faltante(u"Yerba"_s);
        f.codigoBarras = u"779"_s;
        m.data = {f};
        QCOMPARE(m.aCsv(), u"\uFEFFproducto;marca;rubro;codigo_barras;stock_actual;stock_minimo;faltan\r\nYerba;;;779;2;5;3\r\n"_s);
        QVERIFY(m.aCsv().toUtf8().startsWith("\xEF\xBB\xBF"));
        // A report with no rows still writes its header.
        QCOMPARE(FaltantesModel{}.aCsv(), u"\uFEFFproducto;marca;rubro;codigo_barras;stock_actual;stock_minimo;faltan\r\n"_s);
    }

    // A spreadsheet reads each text back as one cell, and never as a formula.
    void csvCeldas_data()
    {
        // The columns are the text in the model, the exact cell in the file, and what a CSV reader
        // gets back. Where an apostrophe was added, it is still there after reading: =SUMA(A1:A9)
        // comes back as '=SUMA(A1:A9).
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("escrito");
        QTest::addColumn<QString>("leido");
        QTest::newRow("común") << u"Ñandú 1 kg"_s << u"Ñandú 1 kg"_s << u"Ñandú 1 kg"_s;
        // A comma forces quotes although the separator is the semicolon.
        QTest::newRow("coma") << u"Yerba, 1 kg"_s << u"\"Yerba, 1 kg\""_s << u"Yerba, 1 kg"_s;
        QTest::newRow("punto y coma") << u"a;b"_s << u"\"a;b\""_s << u"a;b"_s;
        QTest::newRow("comillas") << u"Dulce \"La Vaca\""_s << u"\"Dulce \"\"La Vaca\"\"\""_s << u"Dulce \"La Vaca\""_s;
        QTest::newRow("salto de línea") << u"línea 1\nlínea 2"_s << u"\"línea 1\nlínea 2\""_s << u"línea 1\nlínea 2"_s;
        QTest::newRow("retorno adentro") << u"a\r\nb"_s << u"\"a\r\nb\""_s << u"a\r\nb"_s;
        QTest::newRow("igual") << u"=SUMA(A1:A9)"_s << u"'=SUMA(A1:A9)"_s << u"'=SUMA(A1:A9)"_s;
        QTest::newRow("más") << u"+5491155551234"_s << u"'+5491155551234"_s << u"'+5491155551234"_s;
        QTest::newRow("menos") << u"-3 unidades"_s << u"'-3 unidades"_s << u"'-3 unidades"_s;
        QTest::newRow("arroba") << u"@cmd"_s << u"'@cmd"_s << u"'@cmd"_s;
        QTest::newRow("tabulador") << u"\tA1"_s << u"'\tA1"_s << u"'\tA1"_s;
        // Two rules meet here: the leading return calls for the apostrophe, and a return anywhere
        // calls for quotes. A leading tab, in the row above, gets just the apostrophe.
        QTest::newRow("retorno al empezar") << u"\rA1"_s << u"\"'\rA1\""_s << u"'\rA1"_s;
        // The apostrophe is part of the cell, so it goes inside the quotes.
        QTest::newRow("menos y punto y coma") << u"-a;b"_s << u"\"'-a;b\""_s << u"'-a;b"_s;
        QTest::newRow("igual y comillas") << u"=\"x\""_s << u"\"'=\"\"x\"\"\""_s << u"'=\"x\""_s;
        // Spreadsheets skip leading blanks and read the full-width signs as the ASCII ones.
        QTest::newRow("blanco antes del igual") << u" =SUMA(A1:A9)"_s << u"' =SUMA(A1:A9)"_s << u"' =SUMA(A1:A9)"_s;
        QTest::newRow("blancos antes del más") << u"  +54911"_s << u"'  +54911"_s << u"'  +54911"_s;
        QTest::newRow("espacio duro antes del menos") << u"\u00A0-3"_s << u"'\u00A0-3"_s << u"'\u00A0-3"_s;
        QTest::newRow("salto antes del arroba") << u"\n@cmd"_s << u"\"'\n@cmd\""_s << u"'\n@cmd"_s;
        QTest::newRow("igual de ancho completo") << u"\uFF1DSUMA(A1)"_s << u"'\uFF1DSUMA(A1)"_s << u"'\uFF1DSUMA(A1)"_s;
        QTest::newRow("más de ancho completo") << u"\uFF0B5"_s << u"'\uFF0B5"_s << u"'\uFF0B5"_s;
        QTest::newRow("menos de ancho completo") << u"\uFF0D3"_s << u"'\uFF0D3"_s << u"'\uFF0D3"_s;
        QTest::newRow("arroba de ancho completo") << u"\uFF20cmd"_s << u"'\uFF20cmd"_s << u"'\uFF20cmd"_s;
        QTest::newRow("espacio ideográfico y ancho completo") << u"\u3000\uFF1D1"_s << u"'\u3000\uFF1D1"_s << u"'\u3000\uFF1D1"_s;
        // A leading blank changes nothing by itself; what counts is the first character after the
        // blanks, here a plain letter.
        QTest::newRow("blanco y texto") << u" Yerba"_s << u" Yerba"_s << u" Yerba"_s;
        QTest::newRow("signos en medio") << u"Coca-Cola =1"_s << u"Coca-Cola =1"_s << u"Coca-Cola =1"_s;
    }
    void csvCeldas()
    {
        QFETCH(QString, texto);
        QFETCH(QString, escrito);
        QFETCH(QString, leido);
        FaltantesModel m;
        FaltanteModel f = faltante(texto);
        // The same text goes in two columns, to show that marca is escaped like the product name.
        f.marca = texto;
        // A negative number stays a bare -1, while the text "-3 unidades" gets an apostrophe: the
        // guard applies to text cells and not to the figures.
        f.stockActual = -1;
        m.data = {f};
        const QString csv = m.aCsv();
        QVERIFY(csv.endsWith(u"\r\n"_s));
        // Keeps everything after the header line, so the comparison covers the single data row to
        // its last byte.
        const QString cuerpo = csv.section(u"faltan\r\n"_s, 1);
        QCOMPARE(cuerpo, escrito + u';' + escrito + u";;;-1;5;3\r\n"_s);
        // Skips the byte order mark, which is one character in the QString; otherwise it would
        // stick to the first header cell.
        const auto filas = leerCsv(csv.mid(1));
        // Header and one row, even when the text contains line breaks: a break inside quotes must
        // not start a new row.
        QCOMPARE(filas.size(), 2);
        QCOMPARE(filas[0].size(), 7);
        QCOMPARE(filas[1], (QStringList{leido, leido, QString(), QString(), u"-1"_s, u"5"_s, u"3"_s}));
    }

    void filas_data()
    {
        QTest::addColumn<qint64>("stock");
        // An empty text here stands for an unset brand.
        QTest::addColumn<QString>("marca");
        QTest::addColumn<QRgb>("color");
        QTest::addColumn<QString>("subtitulo");
        QTest::newRow("sin stock") << qint64(0) << QString() << QRgb(0xFFE0505F) << u"Mínimo 5 · Sin stock"_s;
        // Negative stock reads the same as zero, in both colour and wording, and the negative
        // figure is not shown.
        QTest::newRow("negativo") << qint64(-2) << QString() << QRgb(0xFFE0505F) << u"Mínimo 5 · Sin stock"_s;
        QTest::newRow("quedan con marca") << qint64(2) << u"Brillo"_s << QRgb(0xFFE8A23C) << u"Brillo · Mínimo 5 · Quedan 2"_s;
    }
    void filas()
    {
        QFETCH(qint64, stock);
        QFETCH(QString, marca);
        QFETCH(QRgb, color);
        QFETCH(QString, subtitulo);
        FaltanteModel f = faltante(u"Yerba"_s);
        f.stockActual = stock;
        if (!marca.isEmpty())
            f.marca = marca;
        // Both functions are static and work from the model alone, so this test needs no session
        // and no window.
        QCOMPARE(StockFaltanteScreen::colorDe(f), color);
        QCOMPARE(StockFaltanteScreen::subtituloDe(f), subtitulo);
    }

    // With nothing missing there is nothing to export, so the save button has to stay hidden.
    void informeVacio()
    {
        Informe i(FakeAnswer::json(Json{{"data", Json::array()}, {"sin_stock", 0}}));
        QTRY_VERIFY(i.visible("informeVacio"));
        QCOMPARE(i.hijo<QLabel>("informeVacio")->text(), u"No falta nada"_s);
        QVERIFY(!i.guardar()->isVisible());
    }

    void resumen_data()
    {
        QTest::addColumn<bool>("conSinStock");
        QTest::addColumn<QString>("sinStock");
        QTest::addColumn<QString>("enElMinimo");
        // The second figure is the number of rows less sin_stock: 3 - 1 = 2, and 3 - 0 = 3 when
        // the key is missing, although one of the rows has zero stock.
        QTest::newRow("con sin_stock") << true << u"Sin stock: 1"_s << u"En el mínimo: 2"_s;
        QTest::newRow("sin sin_stock") << false << u"Sin stock: 0"_s << u"En el mínimo: 3"_s;
    }
    void resumen()
    {
        QFETCH(bool, conSinStock);
        QFETCH(QString, sinStock);
        QFETCH(QString, enElMinimo);
        Json informe{{"data", tresFilas()}};
        if (conSinStock)
            informe["sin_stock"] = 1;
        Informe i(FakeAnswer::json(informe));
        QTRY_VERIFY(i.visible("faltantesLista"));
        QCOMPARE(i.hijo<QLabel>("resumenSinStock")->text(), sinStock);
        QCOMPARE(i.hijo<QLabel>("resumenEnElMinimo")->text(), enElMinimo);
        // Side by side when there is room, one under the other when there is not.
        QTRY_COMPARE(i.hijo<QLabel>("resumenEnElMinimo")->y(), i.hijo<QLabel>("resumenSinStock")->y());
        QLayout* pastillas = i.hijo<QWidget>("faltantesResumen")->layout();
        // Just 4 pixels more than the second label needs, too little for both side by side. Asking
        // the layout for its height at that width tests the wrapping without resizing the window.
        const int angosto = i.hijo<QLabel>("resumenEnElMinimo")->width() + 4;
        QVERIFY(pastillas->heightForWidth(angosto) > pastillas->heightForWidth(1000));
        QCOMPARE(i.hijo<QListView>("faltantesLista")->model()->rowCount(), 3);
        QVERIFY(i.guardar()->isVisible());
    }

    // A report of the wrong shape says so in place of the report; nothing escapes.
    void informeMalFormado()
    {
        // The id is a number and the other required keys are missing, so the row cannot be read.
        Informe i(FakeAnswer::json(Json{{"data", Json::array({Json{{"id", 7}}})}}));
        QTRY_VERIFY(i.visible("informeFallo"));
        QCOMPARE(i.hijo<QLabel>("informeFallo")->text(), u"No pudimos cargar el informe."_s);
        QVERIFY(!i.guardar()->isVisible());
        // Refreshing asks again, and a good answer replaces the failure.
        i.f.server.on("GET", u"/articulos/stock-bajo"_s, FakeAnswer::json(Json{{"data", tresFilas()}}));
        // The good answer has to be registered before this click, since the click sends the
        // request.
        i.hijo<QToolButton>("actualizarButton")->click();
        QTRY_VERIFY(i.visible("faltantesLista"));
        // One request from opening the screen and one from the refresh.
        QCOMPARE(i.f.server.count("GET", u"/articulos/stock-bajo"_s), 2);
    }

    void guardarComoPlanilla()
    {
        Informe i(FakeAnswer::json(Json{{"data", tresFilas()}, {"sin_stock", 1}}));
        QTRY_VERIFY(i.guardar()->isVisible());
        QTemporaryDir dir;
        const QString ruta = dir.filePath(u"stock_faltante.csv"_s);

        // Cancelled: no file, no message.
        i.guardar()->click();
        // With destino not yet set the dialog answers as cancelled, but it still records what it
        // was asked.
        QCOMPARE(i.dialogo->guardados.size(), 1);
        QCOMPARE(i.dialogo->guardados[0].titulo, u"Guardar informe de stock faltante"_s);
        QCOMPARE(i.dialogo->guardados[0].nombreOExtension, u"stock_faltante.csv"_s);
        QVERIFY(i.snack().isEmpty());
        QVERIFY(QDir(dir.path()).isEmpty());

        i.dialogo->destino = ruta;
        i.guardar()->click();
        // Checked right after the click with no waiting, so the write and its message must both be
        // done before the click handler returns.
        QCOMPARE(i.snack(), u"Guardado en "_s + ruta);
        QFile archivo(ruta);
        QVERIFY(archivo.open(QIODevice::ReadOnly));
        const QByteArray bytes = archivo.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const auto filas = leerCsv(QString::fromUtf8(bytes)); // the decoder drops the mark
        // The header and the three rows of the report.
        QCOMPARE(filas.size(), 4);
        QCOMPARE(filas[0][0], u"producto"_s);
        QCOMPARE(filas[1], (QStringList{u"Esponja de cocina"_s, u"Brillo"_s, {}, {}, u"0"_s, u"5"_s, u"5"_s}));
        QCOMPARE(filas[3][0], u"Café molido 250 g"_s);
        // The chosen file must be alone in the folder, so a save that works through a temporary
        // file has to leave none behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"stock_faltante.csv"_s});
    }

    // A write that fails is reported and leaves nothing under the chosen name.
    void guardarFalla_data()
    {
        // The path is relative to a fresh temporary folder. One row names a parent folder that
        // does not exist, the other a name already taken by a folder.
        QTest::addColumn<QString>("relativa");
        QTest::newRow("carpeta inexistente") << u"no-existe/stock_faltante.csv"_s;
        QTest::newRow("es una carpeta") << u"carpeta"_s;
    }
    void guardarFalla()
    {
        QFETCH(QString, relativa);
        Informe i(FakeAnswer::json(Json{{"data", tresFilas()}}));
        QTRY_VERIFY(i.guardar()->isVisible());
        QTemporaryDir dir;
        // Created for both rows, so the same listing is expected after either failure.
        QVERIFY(QDir(dir.path()).mkdir(u"carpeta"_s));
        i.dialogo->destino = dir.filePath(relativa);
        i.guardar()->click();
        QVERIFY2(i.snack().startsWith(u"No se pudo guardar: no se pudo escribir "_s), qPrintable(i.snack()));
        // The missing parent folder must not be created by the attempt, and the existing one must
        // still be there.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{u"carpeta"_s});
        QVERIFY(QDir(dir.filePath(u"carpeta"_s)).isEmpty());
    }

    void unaFilaAbreElArticulo()
    {
        Informe i(FakeAnswer::json(Json{{"data", tresFilas()}}));
        auto* lista = i.hijo<QListView>("faltantesLista");
        QTRY_VERIFY(lista->isVisible());
        QTRY_VERIFY(lista->hasFocus());
        // An item view takes its mouse events on the viewport, and visualRect gives viewport
        // coordinates. The click lands in the middle of the second row.
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualRect(lista->model()->index(1, 0)).center());
        QTRY_VERIFY(qobject_cast<ArticuloDetailScreen*>(i.app->navigator()->top()));
        // The report stayed alive under the article, so the list pointer taken earlier is still
        // good after this.
        i.app->navigator()->pop();
        QTRY_COMPARE(i.app->navigator()->top(), i.pantalla.data());

        // Back on top the rows have the keyboard again; Enter opens the current row.
        QTRY_VERIFY(lista->hasFocus());
        // The keys go straight to the list, and Return needs a current row to open.
        QTest::keyClick(lista, Qt::Key_Down);
        QTest::keyClick(lista, Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<ArticuloDetailScreen*>(i.app->navigator()->top()));
    }

    void cadaVisitaLeeDeNuevo()
    {
        Informe i(FakeAnswer::json(Json{{"data", tresFilas()}}));
        QTRY_VERIFY(i.visible("faltantesLista"));
        i.app->navigator()->pop();
        // The pop may delete the screen later, from the event loop. Wait for that before looking
        // at the provider, which the screen can keep alive until then.
        QTRY_VERIFY(!i.pantalla);
        QVERIFY(!i.f.container.isAlive(faltantesProvider));
        i.abrir();
        QTRY_VERIFY(i.visible("faltantesLista"));
        // Two visits, two requests: the second one must not be served from the first one's data.
        QCOMPARE(i.f.server.count("GET", u"/articulos/stock-bajo"_s), 2);
    }

    void capturas_data()
    {
        QTest::addColumn<QSize>("tamano");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("800x700") << QSize(800, 700);
    }
    // Takes a picture of the report with rows and another of it empty, at each window size. The
    // size goes into the name, as in stock_faltante_1280x800.
    void capturas()
    {
        QFETCH(QSize, tamano);
        const QString sufijo = u"_%1x%2"_s.arg(tamano.width()).arg(tamano.height());
        {
            // The inner blocks destroy the first session and its window before the second is
            // built.
            Json filas = tresFilas();
            // The long name shows how a row copes with a text that may not fit, above all at the
            // narrower size.
            filas.push_back(fila("a4", "Galletitas dulces surtidas 400 g con un nombre bastante largo", 4, 10, 6, "Crocante"));
            filas.push_back(fila("a5", "Manteca 200 g", 1, 5, 4, "La Pradera"));
            Informe i(FakeAnswer::json(Json{{"data", filas}, {"sin_stock", 1}}), tamano);
            QTRY_VERIFY(i.visible("faltantesLista"));
            QVERIFY(guardarCaptura(i.app.get(), u"stock_faltante"_s + sufijo));
        }
        {
            Informe i(FakeAnswer::json(Json{{"data", Json::array()}}), tamano);
            QTRY_VERIFY(i.visible("informeVacio"));
            QVERIFY(guardarCaptura(i.app.get(), u"stock_faltante_vacio"_s + sufijo));
        }
    }
};

// The screens need a QApplication, which this main creates when Qt Widgets is in use. The moc
// include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstCatalogStockFaltante)
#include "tst_catalog_stock_faltante.moc"
