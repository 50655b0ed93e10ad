// The article list: its rows, the search, the permission, the bulk price update and the CSV
// export and import, on real widgets over the fake API.
#include "app/main_app.h"
#include "app/navigator.h"
#include "app/snack_bar.h"
#include "core/navigation/app_section.h"
#include "core/theme/app_theme.h"
#include "providers/articulos_providers.h"
#include "screens/articulos/articulo_detail_screen.h"
#include "screens/articulos/articulo_form_screen.h"
#include "screens/articulos/articulos_list_screen.h"
#include "screens/articulos/widgets/actualizar_precios_masivo_dialog.h"
#include "screens/articulos/widgets/articulo_list_item.h"
#include "screens/login/login_screen.h"
#include "support/captura.h"
#include "support/dialogo_de_archivos_de_prueba.h"
#include "support/teclado.h"
#include "ui/ui_sesion.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {
// The extra fields are merged last, so they may add keys or replace the basic ones: "Azúcar 1 kg"
// gets a sale price of 900 in place of 250.
Json articulo(const char* id, const char* descripcion, Json extra = Json::object())
{
    Json a{{"id", id}, {"descripcion", descripcion}, {"precio_costo", 100}, {"precio_venta", 250}};
    a.update(extra);
    return a;
}

// One page that is both the first and the last. The total stays 0 whatever the items are, so tests
// count rows and do not rely on it.
Json pagina(Json items)
{
    return Json{{"data", std::move(items)}, {"current_page", 1}, {"last_page", 1}, {"total", 0}};
}

// The four articles cover different stock and price cases: above its minimum, in promotion without
// a minimum, at zero, and with no stock figure. Each description contains the letter "a" and only
// "Azúcar" contains "az", which the search test relies on. Changing the number of articles breaks
// the waits for 4 rows.
Json catalogo()
{
    return Json::array({articulo("a1", "Yerba mate suave 1 kg", {{"marca", "Campo Verde"}, {"stock_actual", 24}, {"stock_minimo", 5}}),
                        articulo("a2", "Azúcar 1 kg", {{"marca", "Dulzura"}, {"precio_venta", 900}, {"precio_vigente", 750},
                                                     {"promocion_vigente", true}, {"stock_actual", 3}}),
                        articulo("a3", "Esponja de cocina", {{"stock_actual", 0}, {"stock_minimo", 2}}),
                        articulo("a4", "Pilas AA x 2")});
}

// The list in a main window, signed in with or without the permission to change articles.
struct Lista {
    // The session comes first so that it is destroyed last: the window and its screens use its
    // container until they are gone.
    UiSesion s;
    // Shared with the container, so a test can set the chosen path here and read the recorded
    // calls after the screen has used the same object.
    std::shared_ptr<DialogoDeArchivosDePrueba> dialogo = std::make_shared<DialogoDeArchivosDePrueba>();
    std::unique_ptr<MainApp> app;
    // The main window's navigator handles the screen after the push. QPointer turns null if the
    // screen is deleted, so it never points at freed memory.
    QPointer<ArticulosListScreen> pantalla;

    // The order counts: the file dialog and the server's answer are set before the sign-in and
    // before the screen is built, so that the first listing already finds them.
    explicit Lista(bool puedeModificar = true, QSize tamano = {1280, 800})
    {
        AppTheme::light().apply(*qApp);
        s.container.overrideWithValue(dialogoDeArchivosProvider, std::shared_ptr<DialogoDeArchivos>(dialogo));
        // Filters as a server would, by description and without regard to case. An empty search
        // text matches every article, which gives the four rows of the first load.
        s.server.on("GET", u"/articulos"_s, [](const RecordedRequest& r) {
            const QString buscado = r.query.queryItemValue(u"search"_s, QUrl::FullyDecoded);
            Json items = Json::array();
            for (const Json& a : catalogo())
                if (QString::fromStdString(a["descripcion"].get<std::string>()).contains(buscado, Qt::CaseInsensitive))
                    items.push_back(a);
            return FakeAnswer::json(pagina(items));
        });
        const QStringList permisos = puedeModificar ? QStringList{u"modificar_articulos"_s} : QStringList{};
        // Ends the run if the sign-in fails, so any Lista that exists has a signed-in user with
        // exactly the permissions asked for.
        if (!s.ingresarComo(UiSesion::usuario({u"cajero"_s}, permisos)))
            qFatal("no se pudo ingresar");
        app = std::make_unique<MainApp>(s.container);
        app->resize(tamano);
        app->show();
        pantalla = new ArticulosListScreen(s.container);
        app->navigator()->push(pantalla);
    }

    // Looks up a widget below the screen by its object name and gives null if there is none.
    // Callers that expect a widget to appear later have to test for null first.
    template <class T>
    T* hijo(const char* nombre) const
    {
        return pantalla->findChild<T*>(QString::fromLatin1(nombre));
    }
    QListView* filas() const { return hijo<QListView>("articulosLista"); }
    // Returns -1 while the list is hidden, so waiting for 4 needs both the rows and a visible
    // list, and a hidden list is not mistaken for an empty one.
    int filasVisibles() const { return filas()->isVisible() ? filas()->model()->rowCount() : -1; }
    // Finds the entry by its data value and not by its label, so a changed label does not break
    // the tests that trigger it. An unknown value gives null.
    QAction* accion(const char* valor) const
    {
        for (QAction* a : hijo<QMenu>("articulosMenu")->actions())
            if (a->data().toString() == QLatin1String(valor))
                return a;
        return nullptr;
    }
    // Searched anew on each call, so null also tells that the dialog has been closed and deleted.
    ActualizarPreciosMasivoDialog* dialogoMasivo() const { return pantalla->findChild<ActualizarPreciosMasivoDialog*>(); }
    // Gives an empty text while the bar is hidden, so an old message that has already gone does
    // not count as shown.
    QString snack() const { return app->snackBar()->isVisible() ? app->snackBar()->text() : QString(); }
    int listados() const { return s.server.count("GET", u"/articulos"_s); }
};
} // namespace

class TstCatalogArticulosList : public QObject {
    Q_OBJECT

private slots:
    // The rows fix the order of the rules. No stock figure is grey even with a minimum; zero or
    // less is red, so -3 with a minimum of 5 is not amber; then a stock at or below the minimum is
    // amber and one above it green. Without a minimum, 3 is amber and 5 is green; no row says
    // where between them the limit lies.
    void insigniaDeStock_data()
    {
        QTest::addColumn<QVariant>("stock");
        QTest::addColumn<QVariant>("minimo");
        QTest::addColumn<QRgb>("color");
        QTest::addColumn<QString>("texto");
        // The leading FF of each colour is the alpha byte, fully opaque. QCOMPARE compares it
        // along with the rest.
        QTest::newRow("sin stock cargado") << QVariant() << QVariant() << QRgb(0xFF9E9E9E) << u"Stock: -"_s;
        QTest::newRow("cero") << QVariant(0) << QVariant() << QRgb(0xFFE0505F) << u"Stock: 0"_s;
        QTest::newRow("negativo") << QVariant(-3) << QVariant(5) << QRgb(0xFFE0505F) << u"Stock: -3 / mín. 5"_s;
        QTest::newRow("3 sin mínimo") << QVariant(3) << QVariant() << QRgb(0xFFE8A23C) << u"Stock: 3"_s;
        QTest::newRow("5 sin mínimo") << QVariant(5) << QVariant() << QRgb(0xFF1E9E6F) << u"Stock: 5"_s;
        QTest::newRow("4 con mínimo 4") << QVariant(4) << QVariant(4) << QRgb(0xFFE8A23C) << u"Stock: 4 / mín. 4"_s;
        QTest::newRow("5 con mínimo 4") << QVariant(5) << QVariant(4) << QRgb(0xFF1E9E6F) << u"Stock: 5 / mín. 4"_s;
        QTest::newRow("3 con mínimo 5") << QVariant(3) << QVariant(5) << QRgb(0xFFE8A23C) << u"Stock: 3 / mín. 5"_s;
        QTest::newRow("sin stock con mínimo") << QVariant() << QVariant(5) << QRgb(0xFF9E9E9E) << u"Stock: - / mín. 5"_s;
    }
    void insigniaDeStock()
    {
        QFETCH(QVariant, stock);
        QFETCH(QVariant, minimo);
        QFETCH(QRgb, color);
        QFETCH(QString, texto);
        // Invalid variants leave the fields of the new article untouched, which is how "no figure"
        // is told apart from 0.
        ArticuloModel a;
        if (stock.isValid())
            a.stockActual = stock.toLongLong();
        if (minimo.isValid())
            a.stockMinimo = minimo.toLongLong();
        QCOMPARE(ArticuloListItem::stockColor(a), color);
        QCOMPARE(ArticuloListItem::textoStock(a), texto);
    }

    // Amounts are cents and always show two decimals: 99 becomes $0.99 and 123456 becomes
    // $1234.56, with no thousands separator. A brand goes in front of the price, and without one
    // its separator is left out too.
    void precioDeLaFila_data()
    {
        QTest::addColumn<QString>("marca");
        QTest::addColumn<qint64>("venta");
        QTest::addColumn<qint64>("vigente"); // -1: no promotion in force
        QTest::addColumn<QString>("subtitulo");
        QTest::newRow("sin promoción") << QString() << qint64(250) << qint64(-1) << u"$2.50"_s;
        QTest::newRow("centavos") << QString() << qint64(99) << qint64(-1) << u"$0.99"_s;
        QTest::newRow("promoción") << QString() << qint64(900) << qint64(750) << u"$9.00 → $7.50"_s;
        QTest::newRow("marca primero") << u"Brillo"_s << qint64(123456) << qint64(-1) << u"Brillo · $1234.56"_s;
    }
    void precioDeLaFila()
    {
        QFETCH(QString, marca);
        QFETCH(qint64, venta);
        QFETCH(qint64, vigente);
        QFETCH(QString, subtitulo);
        ArticuloModel a;
        if (!marca.isEmpty())
            a.marca = marca;
        a.precioVenta = venta;
        // The -1 of the table is only a marker and never reaches the article: the price in force
        // then falls back to the sale price.
        a.promocionVigente = vigente >= 0;
        a.precioVigente = vigente >= 0 ? vigente : venta;
        QCOMPARE(ArticuloListItem::subtitulo(a), subtitulo);
    }

    // Every keystroke reaches the filter at once and the list shows the answer for the last one,
    // even when the answer for an earlier letter comes back after it.
    void buscaMientrasEscribe()
    {
        Lista l;
        QTRY_COMPARE(l.filasVisibles(), 4);
        auto* buscar = l.hijo<QLineEdit>("articulosBuscar");
        // Tells whether a request with exactly this search text has reached the server, wherever
        // it stands among the recorded ones.
        const auto pedidoCon = [&l](const QString& texto) {
            for (const auto& r : l.s.server.requestsTo("GET", u"/articulos"_s))
                if (r.query.queryItemValue(u"search"_s, QUrl::FullyDecoded) == texto)
                    return true;
            return false;
        };
        // Held answers keep the requests for "a" and "az" open at the same time, which the test
        // needs in order to choose the order in which they come back.
        l.s.server.holdAnswers(true);
        QTest::keyClicks(buscar, u"a"_s);
        QTRY_VERIFY(pedidoCon(u"a"_s));
        QTest::keyClicks(buscar, u"z"_s);
        // Read right after the key without polling, so the filter must change within the keystroke
        // and not after a pause.
        QCOMPARE(*l.s.container.read(articuloFiltersProvider)->state().search, u"az"_s);
        QTRY_VERIFY(pedidoCon(u"az"_s));
        // "a" matches every article, "az" one: the older, longer answer arrives last.
        l.s.server.holdAnswers(false);
        l.s.server.releaseAnswers(true);
        // Waits for loading to end before counting rows. If the late answer for "a" won, the list
        // would show 4 rows where 1 is expected.
        QTRY_VERIFY(!l.s.container.read(articulosListProvider)->state().isLoading);
        QTRY_COMPARE(l.filasVisibles(), 1);
        QCOMPARE(l.filas()->model()->index(0, 0).data().toString(), u"Azúcar 1 kg"_s);

        buscar->setText(u"nada parecido"_s);
        QTRY_VERIFY(l.hijo<QLabel>("articulosVacio")->isVisible());
        QCOMPARE(l.hijo<QLabel>("articulosVacio")->text(), u"No se encontraron artículos"_s);

        // A new screen starts with an empty box, even though the filter keeps the last text.
        Lista otra;
        QVERIFY(otra.hijo<QLineEdit>("articulosBuscar")->text().isEmpty());
    }

    void listadoMalFormadoMuestraElError()
    {
        Lista l;
        QTRY_COMPARE(l.filasVisibles(), 4);
        // Replaces the answer after the first load has succeeded. The article has only an id, so
        // the page is valid JSON but the article cannot be read from it.
        l.s.server.on("GET", u"/articulos"_s, FakeAnswer::json(pagina(Json::array({Json{{"id", "a1"}}}))));
        l.hijo<QToolButton>("actualizarButton")->click();
        // The error label may not exist until the error is shown, so each poll looks it up again
        // and tests for null before asking whether it is visible.
        QTRY_VERIFY(l.hijo<QLabel>("vistaError") && l.hijo<QLabel>("vistaError")->isVisible());
        QVERIFY(l.hijo<QLabel>("vistaError")->text().startsWith(u"Error: "_s));
    }

    void permisoMuestraElMenu_data()
    {
        QTest::addColumn<bool>("puede");
        QTest::newRow("con permiso") << true;
        QTest::newRow("sin permiso") << false;
    }
    // The permission governs only the menu and the button for a new article. The part after the if
    // runs for both rows and shows that opening an article needs no permission.
    void permisoMuestraElMenu()
    {
        QFETCH(bool, puede);
        Lista l(puede);
        QTRY_COMPARE(l.filasVisibles(), 4);
        QCOMPARE(l.hijo<QToolButton>("articulosMenuButton")->isVisible(), puede);
        QCOMPARE(l.hijo<QPushButton>("nuevoArticuloButton")->isVisible(), puede);
        if (puede) {
            QStringList entradas;
            for (QAction* a : l.hijo<QMenu>("articulosMenu")->actions())
                entradas << a->text() + u'=' + a->data().toString();
            // Checks labels, data values and order together. The data values are also the keys
            // that accion() looks for in the other tests.
            QCOMPARE(entradas, (QStringList{u"Actualizar precios masivo=precios"_s, u"Exportar a CSV=exportar"_s,
                                            u"Importar desde CSV=importar"_s}));
            l.hijo<QPushButton>("nuevoArticuloButton")->click();
            QTRY_VERIFY(qobject_cast<ArticuloFormScreen*>(l.app->navigator()->top()));
            // The screen is popped and the list awaited before going on, so that the next check
            // cannot see the form that was just left.
            l.app->navigator()->pop();
            QTRY_COMPARE(l.app->navigator()->top(), l.pantalla.data());
        }
        // Anyone can open an article: by click, or from the search box with Down and Enter.
        QTest::mouseClick(l.filas()->viewport(), Qt::LeftButton, {}, l.filas()->visualRect(l.filas()->model()->index(2, 0)).center());
        QTRY_VERIFY(qobject_cast<ArticuloDetailScreen*>(l.app->navigator()->top()));
        l.app->navigator()->pop();
        QTRY_COMPARE(l.app->navigator()->top(), l.pantalla.data());
        QTest::keyClick(l.hijo<QLineEdit>("articulosBuscar"), Qt::Key_Down);
        QVERIFY(l.filas()->hasFocus());
        QTest::keyClick(l.filas(), Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<ArticuloDetailScreen*>(l.app->navigator()->top()));
    }

    // The numbers are positions in the two combo boxes: campo 0 is precio_venta and 1
    // precio_costo; tipo 0 is porcentaje and 1 monto. An amount is typed in pesos and sent in
    // cents, so 25 becomes 2500 and -3 becomes -300, while a percentage goes out as typed. Brand
    // text is trimmed, and blank text is sent as null.
    void masivo_data()
    {
        QTest::addColumn<QString>("marca");
        QTest::addColumn<int>("campo");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QByteArray>("cuerpo"); // empty: "Aplicar" does nothing
        QTest::newRow("porcentaje negativo")
            << QString() << 0 << 0 << u"-10"_s << QByteArray(R"({"marca":null,"rubro":null,"campo":"precio_venta","tipo":"porcentaje","valor":-10})");
        QTest::newRow("monto en pesos a centavos")
            << u" Brillo "_s << 1 << 1 << u"25"_s << QByteArray(R"({"marca":"Brillo","rubro":null,"campo":"precio_costo","tipo":"monto","valor":2500})");
        QTest::newRow("signo más") << QString() << 1 << 0 << u" +7 "_s
                                   << QByteArray(R"({"marca":null,"rubro":null,"campo":"precio_costo","tipo":"porcentaje","valor":7})");
        QTest::newRow("marca en blanco") << u"   "_s << 0 << 1 << u"-3"_s
                                         << QByteArray(R"({"marca":null,"rubro":null,"campo":"precio_venta","tipo":"monto","valor":-300})");
        // Only whole numbers are accepted, so a decimal is refused with either separator and is
        // not rounded.
        QTest::newRow("decimal con coma") << QString() << 0 << 0 << u"10,5"_s << QByteArray();
        QTest::newRow("decimal con punto") << QString() << 0 << 0 << u"10.5"_s << QByteArray();
        QTest::newRow("cero") << QString() << 0 << 0 << u"0"_s << QByteArray();
        QTest::newRow("letras") << QString() << 0 << 0 << u"diez"_s << QByteArray();
        QTest::newRow("vacío") << QString() << 0 << 0 << QString() << QByteArray();
        // In cents this amount would be about 10^20, beyond the 9.2 × 10^18 that a signed 64-bit
        // integer can hold, so it must be refused and not wrap round.
        QTest::newRow("demasiado grande") << QString() << 0 << 1 << u"999999999999999999"_s << QByteArray();
    }
    void masivo()
    {
        QFETCH(QString, marca);
        QFETCH(int, campo);
        QFETCH(int, tipo);
        QFETCH(QString, valor);
        QFETCH(QByteArray, cuerpo);
        Lista l;
        QTRY_COMPARE(l.filasVisibles(), 4);
        l.s.server.on("POST", u"/articulos/actualizar-precios-masivo"_s, FakeAnswer::json(Json{{"actualizados", 12}}));
        // Control returns here while the dialog is open, so the test can go on filling it in.
        l.accion("precios")->trigger();
        auto* d = l.dialogoMasivo();
        QVERIFY(d);
        QTRY_VERIFY(d->isVisible());
        // Asks the dialog for its own focus widget, which works even if the window is not the
        // active one. The value has to be ready for typing at once.
        QCOMPARE(d->focusWidget(), d->findChild<QLineEdit*>(u"masivoValor"_s));
        d->findChild<QLineEdit*>(u"masivoMarca"_s)->setText(marca);
        d->findChild<QComboBox*>(u"masivoCampo"_s)->setCurrentIndex(campo);
        d->findChild<QComboBox*>(u"masivoTipo"_s)->setCurrentIndex(tipo);
        auto* entrada = d->findChild<QLineEdit*>(u"masivoValor"_s);
        entrada->setText(valor);
        // Taken just before applying, so that a later rise can only come from a listing asked for
        // after this point.
        const int antes = l.listados();
        // Enter in the value applies, like the button.
        QTest::keyClick(entrada, Qt::Key_Return);
        // A refused value leaves the dialog open with no result and sends nothing. The test ends
        // here because no message and no new listing follow.
        if (cuerpo.isEmpty()) {
            QVERIFY(d->isVisible());
            QVERIFY(!d->resultado());
            QCOMPARE(l.s.server.count("POST", u"/articulos/actualizar-precios-masivo"_s), 0);
            return;
        }
        QTRY_COMPARE(l.snack(), u"12 artículos actualizados"_s);
        const auto pedidos = l.s.server.requestsTo("POST", u"/articulos/actualizar-precios-masivo"_s);
        QCOMPARE(pedidos.size(), 1);
        // Compared as text, so the form of the numbers counts as well: a 7 sent as 7.0 would fail.
        QCOMPARE(json::dump(pedidos[0].json()), cuerpo);
        // The list is read again.
        QTRY_VERIFY(l.listados() > antes);
    }

    void masivoCanceladoNoEnvia()
    {
        Lista l;
        QTRY_COMPARE(l.filasVisibles(), 4);
        l.accion("precios")->trigger();
        auto* d = l.dialogoMasivo();
        QTRY_VERIFY(d && d->isVisible());
        // Tab moves the focus only within an active window, so activation is awaited before the
        // walk.
        d->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), d);
        // Tab walks the whole dialog in reading order up to "Aplicar".
        QCOMPARE(recorridoDeTab(d->findChild<QLineEdit*>(u"masivoMarca"_s), 6),
                 QStringList({u"masivoMarca"_s, u"masivoRubro"_s, u"masivoCampo"_s, u"masivoTipo"_s, u"masivoValor"_s,
                              u"cancelarButton"_s, u"aplicarButton"_s}));
        // A valid value is entered first, so it is Escape that prevents the sending and not an
        // empty field.
        d->findChild<QLineEdit*>(u"masivoValor"_s)->setText(u"10"_s);
        QTest::keyClick(d, Qt::Key_Escape);
        // Waits until the dialog object is gone and not merely hidden, and then checks that
        // nothing was posted.
        QTRY_VERIFY(!l.dialogoMasivo());
        QCOMPARE(l.s.server.count("POST", u"/articulos/actualizar-precios-masivo"_s), 0);
    }

    // While an update runs its menu entry is off: a second one cannot start; a failure says why.
    void masivoUnoALaVez()
    {
        Lista l;
        QTRY_COMPARE(l.filasVisibles(), 4);
        l.s.server.on("POST", u"/articulos/actualizar-precios-masivo"_s,
                      FakeAnswer::json(422, Json{{"message", "El valor es demasiado grande."}}));
        QAction* precios = l.accion("precios");
        precios->trigger();
        auto* d = l.dialogoMasivo();
        QTRY_VERIFY(d && d->isVisible());
        d->findChild<QLineEdit*>(u"masivoValor"_s)->setText(u"10"_s);
        d->findChild<QPushButton*>(u"aplicarButton"_s)->click();
        // Checked before the event loop runs again, so the answer cannot have been handled yet:
        // the entry has to be switched off as soon as the update starts.
        QVERIFY(!precios->isEnabled());
        // A disabled QAction ignores trigger(). The count of 1 at the end confirms that this call
        // started no second update.
        precios->trigger();
        // The dialog closes even though the update fails; the server's reason appears in the bar,
        // and the menu entry is enabled again so the user can retry.
        QTRY_VERIFY(!l.dialogoMasivo());
        QTRY_COMPARE(l.snack(), u"No se pudo actualizar: El valor es demasiado grande."_s);
        QVERIFY(precios->isEnabled());
        QCOMPARE(l.s.server.count("POST", u"/articulos/actualizar-precios-masivo"_s), 1);
    }

    void exportar()
    {
        Lista l;
        QTRY_COMPARE(l.filasVisibles(), 4);
        // The literal is split after \xBF because a hex escape takes every hex digit that follows,
        // and the "c" of "codigo" would be read as one. The first three bytes are the UTF-8 byte
        // order mark, which has to survive the export.
        const QByteArray bytes = "\xEF\xBB\xBF" "codigo_barras;descripcion\r\n779;\"Yerba; 1 kg\"\r\n";
        l.s.server.on("GET", u"/articulos/exportar"_s, FakeAnswer::raw(200, bytes, "text/csv"));
        QTemporaryDir dir;

        // Cancelled in the save dialog: no file, no message.
        l.accion("exportar")->trigger();
        // The dialog has no target path yet and so acts as if cancelled. It still records the
        // call, which lets the title and the suggested file name be checked.
        QTRY_COMPARE(l.dialogo->guardados.size(), 1);
        QCOMPARE(l.dialogo->guardados[0].titulo, u"Guardar catálogo"_s);
        QCOMPARE(l.dialogo->guardados[0].nombreOExtension, u"articulos.csv"_s);
        QVERIFY(l.snack().isEmpty());

        const QString ruta = dir.filePath(u"articulos.csv"_s);
        l.dialogo->destino = ruta;
        l.accion("exportar")->trigger();
        QTRY_COMPARE(l.snack(), u"Guardado en "_s + ruta);
        QFile archivo(ruta);
        QVERIFY(archivo.open(QIODevice::ReadOnly));
        // The saved file must equal the download byte for byte, including the mark at the start
        // and the CRLF line ends.
        QCOMPARE(archivo.readAll(), bytes);

        // The download fails: the raw error text, and the save dialog never opens.
        l.s.server.on("GET", u"/articulos/exportar"_s, FakeAnswer::json(500, Json{{"message", "Caído"}}));
        l.accion("exportar")->trigger();
        QTRY_COMPARE(l.snack(), u"No se pudo exportar: El servidor respondió 500: Caído"_s);
        // The two calls are the cancelled one and the successful one. The failed download adds
        // none, so the data is fetched before the user is asked for a path.
        QCOMPARE(l.dialogo->guardados.size(), 2);
    }

    // Codes without an article are not a failure: the message names both counts and the codes, and
    // the list is still read again. A refusal shows the server's own text, while a count that is
    // not a number gives a general message.
    void importar_data()
    {
        QTest::addColumn<FakeAnswer>("respuesta");
        QTest::addColumn<QString>("mensaje");
        QTest::addColumn<bool>("recarga");
        QTest::newRow("todo encontrado") << FakeAnswer::json(Json{{"actualizados", 12}, {"no_encontrados", Json::array()}})
                                         << u"12 artículos actualizados"_s << true;
        QTest::newRow("códigos sin artículo")
            << FakeAnswer::json(Json{{"actualizados", 10}, {"no_encontrados", {"7790001", "7790002"}}})
            << u"10 actualizados · 2 no encontrados: 7790001, 7790002"_s << true;
        QTest::newRow("el servidor lo rechaza")
            << FakeAnswer::json(422, Json{{"message", "El archivo no tiene la columna codigo_barras."}})
            << u"No se pudo importar: El archivo no tiene la columna codigo_barras."_s << false;
        QTest::newRow("respuesta mal formada") << FakeAnswer::json(Json{{"actualizados", "diez"}})
                                               << u"No se pudo importar: Respuesta inválida"_s << false;
    }
    // The chosen file travels as it is (a CSV or not), as the multipart part "archivo".
    void importar()
    {
        QFETCH(FakeAnswer, respuesta);
        QFETCH(QString, mensaje);
        QFETCH(bool, recarga);
        Lista l;
        QTRY_COMPARE(l.filasVisibles(), 4);
        l.s.server.on("POST", u"/articulos/importar"_s, respuesta);
        QTemporaryDir dir;
        // The length is passed explicitly because the data contains a zero byte, where a plain C
        // string would end. Such bytes show that the content is not treated as text on its way.
        const QByteArray bytes = QByteArray("codigo_barras;precio_venta\r\n779;12,50\r\n\x00\x01 binario\xFF", 44);
        const QString ruta = dir.filePath(u"lista de precios.csv"_s);
        QFile archivo(ruta);
        QVERIFY(archivo.open(QIODevice::WriteOnly));
        archivo.write(bytes);
        // Closing writes out what is still buffered, so the import reads the complete file.
        archivo.close();
        l.dialogo->archivo = ruta;
        const int antes = l.listados();

        l.accion("importar")->trigger();
        // Only the beginning is compared, so a message may carry more detail after the expected
        // text.
        QTRY_VERIFY(l.snack().startsWith(mensaje));
        QCOMPARE(l.dialogo->abiertos.size(), 1);
        QCOMPARE(l.dialogo->abiertos[0].nombreOExtension, u"csv"_s);
        const auto pedidos = l.s.server.requestsTo("POST", u"/articulos/importar"_s);
        QCOMPARE(pedidos.size(), 1);
        QVERIFY(pedidos[0].header("content-type").startsWith("multipart/form-data"));
        // The part keeps the name of the file without its folder, spaces included.
        QVERIFY(pedidos[0].body.contains("name=\"archivo\"; filename=\"lista de precios.csv\""));
        QVERIFY(pedidos[0].body.contains(bytes));
        // A new listing is required only where articles were updated; for the failing rows the
        // test makes no claim about it.
        if (recarga)
            QTRY_VERIFY(l.listados() > antes);
    }

    void importarSinArchivo()
    {
        Lista l;
        QTRY_COMPARE(l.filasVisibles(), 4);
        // Cancelled: nothing is sent, nothing is said.
        l.accion("importar")->trigger();
        // Gives queued work a chance to run before checking that the cancelled import says
        // nothing.
        QCoreApplication::processEvents();
        QVERIFY(l.snack().isEmpty());
        // A file that cannot be read is reported, not sent.
        l.dialogo->archivo = u"/no/existe/precios.csv"_s;
        l.accion("importar")->trigger();
        QTRY_VERIFY(l.snack().startsWith(u"No se pudo importar: no se pudo leer "_s));
        QCOMPARE(l.s.server.count("POST", u"/articulos/importar"_s), 0);
    }

    void laSeccionAbreLaLista()
    {
        UiSesion s;
        QVERIFY(s.sinSesion());
        // The builder returns a bare pointer and the screen has no parent here, so the test owns
        // it. It is declared after the session and so destroyed before the container it uses.
        std::unique_ptr<QWidget> pantalla(appSectionEntry(AppSection::articulos).builder(s.container));
        QVERIFY(qobject_cast<ArticulosListScreen*>(pantalla.get()));
    }

    void cerrarSesionVuelveAlIngreso()
    {
        Lista l;
        QTRY_COMPARE(l.filasVisibles(), 4);
        // The logout is complete before the check begins. The navigator is then expected to show
        // the login screen by itself, with no call from the article list.
        await(l.s.controller()->logout());
        QTRY_VERIFY(qobject_cast<LoginScreen*>(l.app->navigator()->top()));
    }

    void capturas_data()
    {
        QTest::addColumn<QSize>("tamano");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("800x700") << QSize(800, 700);
    }
    void capturas()
    {
        QFETCH(QSize, tamano);
        // The size goes into the file name, so the pictures of the two rows do not overwrite each
        // other.
        const QString sufijo = u"_%1x%2"_s.arg(tamano.width()).arg(tamano.height());
        Lista l(true, tamano);
        QTRY_COMPARE(l.filasVisibles(), 4);
        QVERIFY(guardarCaptura(l.app.get(), u"articulos_lista"_s + sufijo));
        l.accion("precios")->trigger();
        // Each poll looks the dialog up again and tests it for null first. The picture is taken of
        // the dialog alone, once it is visible.
        QTRY_VERIFY(l.dialogoMasivo() && l.dialogoMasivo()->isVisible());
        QVERIFY(guardarCaptura(l.dialogoMasivo(), u"articulos_precios_masivo"_s + sufijo));
    }
};

// Creates the QApplication before any test runs; the Lista constructor applies the theme to it
// through qApp.
QTEST_MAIN(TstCatalogArticulosList)
#include "tst_catalog_articulos_list.moc"
