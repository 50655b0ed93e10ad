// Walks the application the way a person would and leaves a picture of every screen: the real
// start-up, sign-in and sections, against the stand-in API started as its own process. Run by
// scripts/screenshots.sh; not a test (it checks nothing but that each step is reachable).
//
// Only the protected store is replaced (no keychain is needed to take pictures).
#include "app/main_app.h"
#include "app/navigator.h"
#include "app/snack_bar.h"
#include "controllers/auth_controller.h"
#include "controllers/venta_controller.h"
#include "core/navigation/app_section.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/lista_de_filas.h"
#include "providers/auth_providers.h"
#include "providers/cart_providers.h"
#include "providers/core_providers.h"
#include "providers/offline_providers.h"
#include "screens/home/home_screen.h"
#include "screens/caja/caja_screen.h"
#include "screens/clientes/cliente_detail_screen.h"
#include "screens/compras/compra_detail_screen.h"
#include "screens/compras/compra_form_screen.h"
#include "screens/notas_credito/nota_credito_form_screen.h"
#include "screens/presupuestos/presupuesto_detail_screen.h"
#include "screens/presupuestos/presupuesto_form_screen.h"
#include "screens/remitos/remito_form_screen.h"
#include "screens/ventas/venta_detail_screen.h"
#include "screens/ventas/widgets/convertir_en_venta_dialog.h"
#include "screens/login/login_screen.h"
#include "screens/presupuestos/presupuesto_pdf.h"
#include "screens/ventas/factura_pdf.h"
#include "screens/ventas/pos_screen.h"
#include "screens/ventas/widgets/articulo_search_field.h"
#include "screens/ventas/widgets/efectivo_pago_dialog.h"
#include "screens/ventas/widgets/venta_resultado_dialog.h"
#include "services/arca_repository.h"

#include "support/await.h"
#include "support/dev_api_proceso.h"
#include "support/memory_protected_store.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <csignal>

namespace {

// Set once in main before the first picture; foto and fotoDePdf build their paths from it with a
// plain slash, so it holds no trailing one by default.
QString carpeta;
// Steps that went wrong so far, across the three walks. main turns it into the exit code, so a
// step that reports through falla lets the walk go on and still makes the run end with 1.
int fallas = 0;

// Reports a step that failed and counts it, without stopping anything: the caller decides whether
// to return, skip what depends on the step or carry on. Messages go to stderr, so stdout keeps the
// list of pictures written.
void falla(const QString& que)
{
    std::fprintf(stderr, "recorrido: %s\n", qPrintable(que));
    ++fallas;
}

// Lets pending answers arrive and the layouts settle before a picture.
void asentar(int ms = 1200)
{
    // qWait keeps the event loop running while the time passes; a plain sleep would hold back the
    // network answers and the repaints being waited for.
    QTest::qWait(ms);
}

// Draws the widget itself with grab() rather than copying the desktop, so passing a dialog gives a
// picture of the dialog alone, and passing the main window gives the whole window.
void foto(QWidget* w, const QString& nombre)
{
    // The wait is here so that callers can click and take the picture at once. It adds 1.2 seconds
    // to each picture, and a step slower than that needs its own wait before the call.
    asentar();
    const QString archivo = carpeta + QLatin1Char('/') + nombre + QStringLiteral(".png");
    if (!w->grab().save(archivo))
        falla(QStringLiteral("no se pudo guardar ") + archivo);
    else
        std::printf("%s\n", qPrintable(archivo));
}

// Waits for a screen of type S on top of the navigator. The top is read again on each poll, so
// screens that come and go meanwhile do no harm, and an empty navigator simply counts as not there
// yet.
template <class S>
bool esperarArriba(Navigator* nav, int ms = 15000)
{
    return QTest::qWaitFor([&] { return qobject_cast<S*>(nav->top()) != nullptr; }, ms);
}

// The first visible dialog of type T anywhere below the window, or null. Visibility is checked
// because a dialog that was closed can still be a child of the window, and an earlier one must not
// be taken for the one just opened.
template <class T>
T* dialogoVisible(QWidget* app)
{
    for (T* d : app->findChildren<T*>())
        if (d->isVisible())
            return d;
    return nullptr;
}

// Polls the condition while events are processed and returns whether it came true within `ms`. It
// reports nothing on a timeout: callers that care pass the false on to falla. The condition runs
// many times, so it must be cheap to repeat.
template <class F>
bool esperar(F&& listo, int ms = 15000)
{
    return QTest::qWaitFor(std::forward<F>(listo), ms);
}

// Like dialogoVisible, but gives the dialog time to open. Returns null after `ms`, without
// counting a failure, so the caller has to check and report.
template <class T>
T* esperarDialogo(QWidget* app, int ms = 15000)
{
    T* d = nullptr;
    // The condition stores what it finds in `d`, so the dialog returned is the very one that ended
    // the wait and no second search is needed.
    esperar([&] { return (d = dialogoVisible<T>(app)) != nullptr; }, ms);
    return d;
}

// Finds a dialog by its object name, for those whose class is not used here. Waits up to 15
// seconds and returns null without reporting; the name is read as Latin-1, so it must stay plain
// ASCII or Latin-1.
QDialog* dialogoLlamado(QWidget* app, const char* nombre)
{
    QDialog* d = nullptr;
    esperar([&] {
        // Hidden dialogs with the same name are passed over. If several are visible, the last one
        // in findChildren's order is kept, since the loop does not stop at the first.
        for (QDialog* x : app->findChildren<QDialog*>(QString::fromLatin1(nombre)))
            if (x->isVisible())
                d = x;
        return d != nullptr;
    });
    return d;
}

// The first page of a PDF as a picture, through poppler's pdftoppm.
void fotoDePdf(const QByteArray& pdf, const QString& nombre)
{
    // The directory and the PDF in it are removed when the function returns, which is soon enough
    // because QProcess::execute waits for the converter to finish.
    QTemporaryDir tmp;
    const QString archivo = tmp.filePath(QStringLiteral("doc.pdf"));
    QFile f(archivo);
    // A short write counts as a failure too: a truncated PDF would otherwise show up as a
    // confusing error from the converter.
    if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size()) {
        falla(QStringLiteral("no se pudo escribir el PDF ") + nombre);
        return;
    }
    // Closed before the converter starts, so that buffered bytes are on disk when the other
    // process opens the file.
    f.close();
    // No extension here: with -singlefile pdftoppm takes this as a prefix and adds .png itself,
    // which is why the success message below adds it by hand. For example, factura_a4 becomes
    // factura_a4.png in the pictures' folder.
    const QString salida = carpeta + QLatin1Char('/') + nombre;
    // Pages 1 to 1 at 80 dots per inch. The arguments go as a list, without a shell, so a folder
    // with spaces needs no quoting.
    const int rc = QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                                                 QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                                 QStringLiteral("1"), QStringLiteral("-singlefile"), archivo, salida});
    // Besides the converter's own error codes, execute returns a negative value when the program
    // can't be started or crashes, so a machine without pdftoppm ends up here as well.
    if (rc != 0)
        falla(QStringLiteral("pdftoppm falló con ") + nombre);
    else
        std::printf("%s.png\n", qPrintable(salida));
}

// Looks for a button by object name below `en`, giving it up to 10 seconds to exist, be shown and
// be enabled, since many buttons depend on data still loading. A button that does not exist by
// then is reported here and comes back as null, so callers just wrap their click in an if.
QAbstractButton* boton(QWidget* en, const char* nombre)
{
    QAbstractButton* b = nullptr;
    esperar([&] { return (b = en->findChild<QAbstractButton*>(QString::fromLatin1(nombre))) && b->isVisible() && b->isEnabled(); }, 10000);
    if (!b)
        falla(QStringLiteral("no apareció el botón ") + QString::fromLatin1(nombre));
    return b;
}

// A cash-register dialog: its amount typed and confirmed with Enter.
bool confirmarMonto(QWidget* app, const char* dialogo, const char* campo, const QString& monto, const QString& nombreFoto)
{
    // Opening the dialog is up to the caller, who clicks its button first. The result says that
    // the amount was typed and Enter sent, not that the register accepted it: callers wait for the
    // effect themselves.
    QDialog* d = dialogoLlamado(app, dialogo);
    if (!d) {
        falla(QStringLiteral("no se abrió el diálogo de ") + nombreFoto);
        return false;
    }
    QLineEdit* edit = d->findChild<AppTextField*>(QString::fromLatin1(campo))->lineEdit();
    QTest::keyClicks(edit, monto);
    // The picture is taken between typing and Enter, because a confirmed dialog may close and
    // leave nothing to show.
    foto(d, nombreFoto);
    QTest::keyClick(edit, Qt::Key_Return);
    return true;
}

// One sale by keyboard at the counter: code, Enter, F12, the cash, Enter. The result dialog.
VentaResultadoDialog* vender(MainApp* app, PosScreen* pos, const QString& codigo, const QString& efectivo, const QString& fotoPago = {},
                             int unidades = 1)
{
    // The keys are sent straight to the search field and to the dialog's field, so the sale
    // follows the keyboard path of the counter without the mouse. Null is returned as soon as a
    // step fails, with the failure already reported, and the caller then skips whatever needs the
    // sale.
    auto* buscador = pos->findChild<ArticuloSearchField*>(QStringLiteral("posBuscador"));
    QTest::keyClick(pos->findChild<QWidget*>(QStringLiteral("posCuerpo")), Qt::Key_F2);
    for (int i = 0; i < unidades; ++i) {
        // Each unit is a separate scan of the same code, and the next one waits until the total
        // has grown. With a price of 1000 and two units the total goes 0, 1000, 2000; typing on
        // without the wait could mix the second code with a search still under way.
        const qint64 antes = pos->totalACobrar();
        QTest::keyClicks(buscador->input(), codigo);
        QTest::keyClick(buscador->input(), Qt::Key_Return);
        if (!esperar([&] { return pos->totalACobrar() > antes; }, 10000)) {
            falla(QStringLiteral("el artículo no llegó al carrito"));
            return nullptr;
        }
    }
    QTest::keyClick(buscador->input(), Qt::Key_F12);
    auto* pago = esperarDialogo<EfectivoPagoDialog>(app);
    if (!pago) {
        falla(QStringLiteral("F12 no abrió el pago"));
        return nullptr;
    }
    QLineEdit* campo = pago->findChild<AppTextField*>(QStringLiteral("efectivoMonto"))->lineEdit();
    // `efectivo` must be written as pesosParaTeclear does, with a decimal comma and no thousands
    // dots, and must cover the total for the payment to go through.
    QTest::keyClicks(campo, efectivo);
    // An empty name means no picture: the day photographs the payment dialog for its first sale
    // and leaves it out for the later ones.
    if (!fotoPago.isEmpty())
        foto(pago, fotoPago);
    QTest::keyClick(campo, Qt::Key_Return);
    // A longer wait than for other dialogs, since the result comes after the sale's request has
    // been answered or, with the server away, has been given up.
    auto* resultado = esperarDialogo<VentaResultadoDialog>(app, 20000);
    if (!resultado)
        falla(QStringLiteral("no apareció el resultado de la venta"));
    // Left open: the caller reads the sale from it, takes its picture and closes it with Escape.
    return resultado;
}

// The first row of `lista` whose text holds `texto`, clicked as a person would. False when none shows.
bool elegirFila(QWidget* en, const char* lista, const QString& texto, const QString& que)
{
    // Both are captured by the wait below and set together by the poll that succeeds: the list
    // that is visible and the row in it that matches.
    ListaDeFilas* l = nullptr;
    int fila = -1;
    esperar([&] {
        // Cleared on each poll, so a list that has been hidden or replaced since the last one is
        // not used by mistake.
        l = nullptr;
        for (ListaDeFilas* x : en->findChildren<ListaDeFilas*>(QString::fromLatin1(lista)))
            if (x->isVisible())
                l = x;
        if (!l)
            return false;
        // Rows are compared by their display text, with a case-sensitive search for a part of it.
        // The list may still be filling, so finding nothing means trying again until the 15
        // seconds are over.
        for (int i = 0; i < l->model()->rowCount(); ++i)
            if (l->model()->index(i, 0).data().toString().contains(texto)) {
                fila = i;
                return true;
            }
        return false;
    });
    if (!l || fila < 0) {
        falla(QStringLiteral("no apareció en la lista ") + que);
        return false;
    }
    const QModelIndex indice = l->model()->index(fila, 0);
    // Scrolled into view before visualRect is asked for: the rectangle is in viewport coordinates,
    // and the click at its centre must fall inside the viewport.
    l->scrollTo(indice);
    // The click goes to the viewport, not to the list, because an item view receives its mouse
    // events there.
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualRect(indice).center());
    return true;
}

// An article typed into a search field by its code and taken with Enter.
void buscarArticulo(QWidget* en, const char* buscador, const QString& codigo)
{
    // Sends the code and Enter and returns at once. What the article leads to, usually a dialog
    // for the quantity, is awaited by the caller. Text already in the field is not cleared, so it
    // must be empty beforehand.
    auto* campo = en->findChild<ArticuloSearchField*>(QString::fromLatin1(buscador));
    if (!campo) {
        falla(QStringLiteral("no está el buscador ") + QString::fromLatin1(buscador));
        return;
    }
    campo->input()->setFocus();
    QTest::keyClicks(campo->input(), codigo);
    QTest::keyClick(campo->input(), Qt::Key_Return);
}

// The screen a section opens, pushed as the side menu does.
template <class S = QWidget>
S* abrirSeccion(ProviderContainer& container, Navigator* nav, AppSection seccion)
{
    // The screen is pushed whatever its type; S only decides what the caller gets back, null if
    // the section opens some other class. With the default S the cast cannot lose the screen.
    QWidget* w = appSectionEntry(seccion).builder(container);
    nav->push(w);
    return qobject_cast<S*>(w);
}

// Waits until the screen on top is not `antes` any more.
QWidget* esperarOtraPantalla(Navigator* nav, QWidget* antes, const QString& que)
{
    // After 20 seconds the failure is counted and the top is returned all the same, which is then
    // still `antes`. Callers cast the result to the screen they expect or compare it with one they
    // know, so a step that did not happen fails there too and its followers are skipped.
    if (!esperar([&] { return nav->top() != antes; }, 20000))
        falla(QStringLiteral("no se pasó de pantalla: ") + que);
    return nav->top();
}

// Pops back to `hasta` (the screen under the walk's step).
void volverA(Navigator* nav, QWidget* hasta)
{
    // Stops on an empty navigator as well, so a `hasta` that is no longer in the stack ends the
    // loop instead of running it forever. The short pause lets each pop finish before the next.
    while (nav->top() && nav->top() != hasta) {
        nav->pop();
        asentar(150);
    }
}

// An amount in cents as a person types it: decimal comma, two digits for the cents, no thousands
// separator. 150050 gives "1500,50" and 5 gives "0,05", where the padding with zeros keeps it from
// reading as fifty cents. Meant for amounts of zero or more.
QString pesosParaTeclear(qint64 centavos)
{
    return QString::number(centavos / 100) + QLatin1Char(',') + QStringLiteral("%1").arg(centavos % 100, 2, 10, QLatin1Char('0'));
}

// Whether the sale reaches the stand-in within the sync's period (nothing tells the application
// the server is back: its periodic run sends the queue).
bool llegaAlServidor(ApiClient& lector, const QString& ventaId)
{
    return esperar(
        [&] {
            // A request that throws, because the sale is not there yet or the server does not
            // answer, counts as "not yet" and the polling goes on. Letting the exception out would
            // end the wait at the first try.
            try {
                return await(lector.get(QStringLiteral("/ventas/") + ventaId)).data.is_object();
            } catch (...) {
                return false;
            }
        },
        150000);
}

// What the stand-in holds after the day's steps: no sale twice, each sale the walk made exactly
// once, each cash movement (by its note) and each new customer (by name) exactly once, and at most
// one register open.
void sinDuplicados(ApiClient& lector, const QStringList& vendidas, const QString& cuando, const QStringList& notasDeCaja = {},
                   const QStringList& clientesNuevos = {})
{
    QStringList ids;
    // The number of pages is learned from the answers: `ultima` starts at 1 so the first page is
    // always asked for, and each answer updates it. With last_page 3 the loop reads pages 1, 2 and
    // 3; an answer without last_page counts as a single page.
    for (int pagina = 1, ultima = 1; pagina <= ultima; ++pagina) {
        const Json r = await(lector.get(QStringLiteral("/ventas?page=%1").arg(pagina))).data;
        for (const Json& v : r.at("data"))
            ids.append(json::str(v.at("id")));
        ultima = r.value("last_page", 1);
    }
    // removeDuplicates also leaves one copy of each id, so the search below and the count printed
    // at the end work on distinct sales. No repeats here plus presence below together mean exactly
    // once.
    if (ids.removeDuplicates() > 0)
        falla(QStringLiteral("hay ventas repetidas en el servidor ") + cuando);
    for (const QString& id : vendidas)
        if (!ids.contains(id))
            falla(QStringLiteral("falta en el servidor la venta ") + id + QLatin1Char(' ') + cuando);
    int abiertas = 0;
    // The comparison adds 1 for an open register and 0 for the rest. None open is accepted too,
    // because the check also runs where the register may be closed or was never opened.
    for (const Json& c : await(lector.get(QStringLiteral("/caja/historial"))).data.at("data"))
        abiertas += c.value("estado", std::string()) == "abierta";
    if (abiertas > 1)
        falla(QStringLiteral("hay más de una caja abierta ") + cuando);
    const Json cambios = await(lector.get(QStringLiteral("/sync/pull"))).data.at("changes");
    const auto unaVez = [&](const char* tabla, const char* campo, const QStringList& valores, const QString& que) {
        for (const QString& valor : valores) {
            qsizetype veces = 0;
            for (const Json& r : cambios.at(tabla))
                veces += QString::fromStdString(r.value(campo, std::string())) == valor;
            if (veces != 1)
                falla(QStringLiteral("%1 «%2» está %3 veces en el servidor %4").arg(que, valor).arg(veces).arg(cuando));
        }
    };
    unaVez("caja_movimientos", "nota", notasDeCaja, QStringLiteral("el movimiento de caja"));
    unaVez("clientes", "nombre", clientesNuevos, QStringLiteral("el cliente"));
    std::printf("%lld ventas en el servidor %s, ninguna repetida; %lld movimientos de caja y %lld clientes nuevos, una vez cada uno\n",
                static_cast<long long>(ids.size()), qPrintable(cuando), static_cast<long long>(notasDeCaja.size()),
                static_cast<long long>(clientesNuevos.size()));
}

// The administrator's day, by clicks and typing: the register opened, a cash sale and its invoice
// on paper, an invoiced sale and a credit note for part of it, a customer's payment, a purchase, a
// quote sold, a delivery note, a quote on paper, a sale while the server is away and its replay,
// the register closed.
void dia(std::unique_ptr<DevApiProceso>& api, const QStringList& argumentos, MainApp* app, ProviderContainer& container)
{
    // `api` comes by reference to the unique_ptr because the process is destroyed and replaced
    // halfway through. Clients made from the old process are renewed after that, while the
    // application itself keeps running and has to find the new server at the same address.
    Navigator* nav = app->navigator();
    // A client of its own, signed in apart from the application, to read what the server holds
    // without going through the screens under test.
    auto lector = api->cliente();
    DevApiProceso::ingresar(*lector);
    const Json articulo = await(lector->get(QStringLiteral("/articulos/art-1"))).data;
    const QString codigo = json::str(articulo.at("codigo_barras"));
    // Twice the price of one unit. The first sale is of a single unit, so the payment dialog shows
    // change to give back: for an article of 1500,50 the cash typed is 3001,00.
    const QString efectivo = pesosParaTeclear(articulo.at("precio_vigente").get<qint64>() * 2);
    // Sales known to have been made before the server is stopped; sinDuplicados looks for each of
    // them just before that.
    QStringList vendidas;

    auto* caja = new CajaScreen(container);
    nav->push(caja);
    if (QAbstractButton* abrir = boton(caja, "abrirCajaButton")) {
        abrir->click();
        if (confirmarMonto(app, "abrirCajaDialog", "aperturaMonto", QStringLiteral("20000"), QStringLiteral("dialogo_abrir_caja")))
            boton(caja, "cerrarCajaButton");
        foto(app, QStringLiteral("admin_caja_abierta"));
    }
    // Change put in the drawer.
    const QString notaDeCaja = QStringLiteral("Cambio para el mostrador");
    // The note typed here is what sinDuplicados later counts the movement by, so it has to be
    // unlike any other note in the register.
    if (QAbstractButton* movimiento = boton(caja, "movimientoButton")) {
        movimiento->click();
        // A QPointer because the dialog may be deleted once it closes. The wait below accepts
        // either case, deleted or merely hidden, without touching a dead object.
        if (QPointer<QDialog> d = dialogoLlamado(app, "movimientoDialog")) {
            QTest::keyClicks(d->findChild<AppTextField*>(QStringLiteral("movimientoMotivo"))->lineEdit(), notaDeCaja);
            if (confirmarMonto(app, "movimientoDialog", "movimientoMonto", QStringLiteral("1500"), QStringLiteral("dialogo_movimiento_caja"))
                && !esperar([&] { return !d || !d->isVisible(); }))
                falla(QStringLiteral("el movimiento de caja no se registró"));
        }
    }
    nav->pop();

    // A QPointer reads as null if the screen is destroyed when popped, so the variable can be
    // reused for the next counter screen without holding a stale address.
    QPointer<PosScreen> pos = qobject_cast<PosScreen*>(appSectionEntry(AppSection::nuevaVenta).builder(container));
    nav->push(pos);
    // The window is made active first because keyboard focus and shortcuts depend on it; the
    // result is ignored, as some platforms never report a window as active.
    app->activateWindow();
    (void)QTest::qWaitForWindowActive(app);
    if (VentaResultadoDialog* r = vender(app, pos, codigo, efectivo, QStringLiteral("dialogo_pago_efectivo"))) {
        foto(r, QStringLiteral("dialogo_venta_registrada"));
        // Copied out before Escape closes the dialog that owns the sale.
        const QString ventaId = r->venta().id;
        vendidas.append(ventaId);
        QTest::keyClick(r, Qt::Key_Escape);
        // The dialog has to be gone before the counter is left, or the next search for a result
        // dialog could find this one.
        esperar([&] { return !dialogoVisible<VentaResultadoDialog>(app); }, 5000);
        // The invoice of that sale, as printed.
        ArcaRepository arca(lector);
        const ArcaEstado emisor = await(arca.estado());
        VentaModel venta = VentaModel::fromJson(await(lector->get(QStringLiteral("/ventas/") + ventaId)).data);
        // The sale may already carry an authorised invoice; another is requested only when it does
        // not, so one sale does not get two. Either way the optional holds a value for the two
        // prints below.
        if (!venta.comprobanteArca || !venta.comprobanteArca->autorizado())
            venta.comprobanteArca = await(arca.facturar(ventaId));
        fotoDePdf(facturaPdf(*venta.comprobanteArca, emisor, venta), QStringLiteral("factura_a4"));
        // The same invoice with the last argument set comes out in the ticket layout instead of
        // the A4 one, so both pictures show the same data.
        fotoDePdf(facturaPdf(*venta.comprobanteArca, emisor, venta, true), QStringLiteral("factura_ticket"));
    }
    nav->pop();

    // An invoiced sale of two units: the electronic invoice is on at the counter.
    pos = qobject_cast<PosScreen*>(appSectionEntry(AppSection::nuevaVenta).builder(container));
    nav->push(pos);
    app->activateWindow();
    (void)QTest::qWaitForWindowActive(app);
    // Stays empty unless the invoiced sale goes through. The credit note further on needs that
    // sale, and is left out without it.
    std::optional<qint64> numeroFacturada;
    // The variable declared in the if is also in scope in the else branch. There the box is
    // clicked only when it is off, since a click on a ticked box would turn the invoice off.
    if (auto* factura = pos->findChild<QCheckBox*>(QStringLiteral("posFactura")); !factura || !factura->isVisible())
        falla(QStringLiteral("no se ofrece la factura electrónica en el mostrador"));
    else if (!factura->isChecked())
        factura->click();
    // The exact total of the two units sold here, so this payment leaves no change.
    const QString efectivoDoble = pesosParaTeclear(articulo.at("precio_vigente").get<qint64>() * 2);
    if (VentaResultadoDialog* r = vender(app, pos, codigo, efectivoDoble, {}, 2)) {
        foto(r, QStringLiteral("dia_venta_facturada"));
        auto* linea = r->findChild<QLabel*>(QStringLiteral("resultadoFactura"));
        // The CAE is the authorisation code ARCA gives an electronic invoice; seeing it in the
        // result shows that the invoice was obtained and not just requested.
        if (!linea || !linea->text().contains(QStringLiteral("CAE")))
            falla(QStringLiteral("la venta facturada no muestra su CAE"));
        numeroFacturada = r->venta().numero;
        vendidas.append(r->venta().id);
        QTest::keyClick(r, Qt::Key_Escape);
        esperar([&] { return !dialogoVisible<VentaResultadoDialog>(app); }, 5000);
    }
    nav->pop();

    // A credit note for one of the two units, from the sale's page in the sales section.
    QWidget* base = nav->top();
    if (numeroFacturada) {
        // The section keeps what it showed on the first visit: the cashier refreshes it.
        QWidget* lista = abrirSeccion(container, nav, AppSection::ventas);
        if (QAbstractButton* actualizar = boton(lista, "actualizarButton"))
            actualizar->click();
        // The space after the number is part of the search: without it "Venta #1" would also match
        // "Venta #12" and the credit note could be made for another sale.
        if (elegirFila(lista, "ventasLista", QStringLiteral("Venta #") + QString::number(*numeroFacturada) + QStringLiteral(" "),
                       QStringLiteral("la venta facturada"))) {
            auto* detalle = qobject_cast<VentaDetailScreen*>(esperarOtraPantalla(nav, lista, QStringLiteral("detalle de venta")));
            if (!detalle) {
                falla(QStringLiteral("no se abrió el detalle de la venta"));
            } else {
                foto(app, QStringLiteral("dia_venta_detalle"));
                if (QAbstractButton* nc = boton(detalle, "notaCreditoButton")) {
                    nc->click();
                    auto* form = qobject_cast<NotaCreditoFormScreen*>(esperarOtraPantalla(nav, detalle, QStringLiteral("nota de crédito")));
                    if (!form) {
                        falla(QStringLiteral("no se abrió la nota de crédito"));
                    } else {
                        if (QAbstractButton* mas = boton(form, "masButton"))
                            mas->click();
                        QTest::keyClicks(form->findChild<AppTextField*>(QStringLiteral("motivoField"))->lineEdit(),
                                         QStringLiteral("Vino fallado"));
                        foto(app, QStringLiteral("dia_nota_credito_form"));
                        if (QAbstractButton* generar = boton(form, "generarButton"))
                            generar->click();
                        // Compared by address: the same detail screen must be back on top, not a
                        // new one for the same sale. The wait that follows then checks that this
                        // screen has refreshed itself and shows the note.
                        if (esperarOtraPantalla(nav, form, QStringLiteral("nota de crédito generada")) != detalle)
                            falla(QStringLiteral("la nota de crédito no volvió a la venta"));
                        else if (!esperar([&] { return detalle->findChild<QWidget*>(QStringLiteral("notaDeLaVenta")) != nullptr; }))
                            falla(QStringLiteral("la venta no muestra su nota de crédito"));
                        foto(app, QStringLiteral("dia_nota_credito_hecha"));
                    }
                }
            }
        }
        volverA(nav, base);
    }

    // A customer pays part of what they owe on their current account.
    {
        QWidget* lista = abrirSeccion(container, nav, AppSection::clientes);
        if (elegirFila(lista, "clientesLista", QStringLiteral("Ana Gómez"), QStringLiteral("el cliente"))) {
            QWidget* detalle = esperarOtraPantalla(nav, lista, QStringLiteral("detalle del cliente"));
            foto(app, QStringLiteral("dia_cliente_detalle"));
            if (QAbstractButton* pagar = boton(detalle, "clienteRegistrarPago")) {
                pagar->click();
                if (QDialog* d = dialogoLlamado(app, "pagoCtaCteDialog")) {
                    // Five thousand first typed as the app writes it: refused, nothing recorded.
                    QLineEdit* monto = d->findChild<AppTextField*>(QStringLiteral("pagoMonto"))->lineEdit();
                    QTest::keyClicks(monto, QStringLiteral("5.000"));
                    QTest::keyClick(monto, Qt::Key_Return);
                    auto* error = d->findChild<QLabel*>(QStringLiteral("pagoError"));
                    // The dialog must still be open and the message must match to the letter, so a
                    // change of wording in the application has to be repeated here. Had "5.000"
                    // been read as five pesos, the dialog would have closed with a wrong payment.
                    if (!d->isVisible() || !error || !error->isVisible() ||
                        error->text() != QStringLiteral("Ingresá un monto válido: escribilo sin puntos de miles."))
                        falla(QStringLiteral("el pago escrito «5.000» no se rechazó con su mensaje"));
                    foto(d, QStringLiteral("dia_cliente_pago_con_miles"));
                    // keyClicks adds to what is there, so without clearing the field the second
                    // attempt would type after the rejected text.
                    monto->clear();
                    QTest::keyClicks(monto, QStringLiteral("5000"));
                    QTest::keyClicks(d->findChild<AppTextField*>(QStringLiteral("pagoNota"))->lineEdit(), QStringLiteral("Entrega a cuenta"));
                    foto(d, QStringLiteral("dia_cliente_pago"));
                    if (QAbstractButton* registrar = boton(d, "registrarButton"))
                        registrar->click();
                    // The dialog closing is taken as the sign that the payment was recorded, since
                    // a refused one stays open with its message.
                    if (!esperar([&] { return !d->isVisible(); }))
                        falla(QStringLiteral("el pago del cliente no se registró"));
                    foto(app, QStringLiteral("dia_cliente_pago_registrado"));
                } else {
                    falla(QStringLiteral("no se abrió el pago del cliente"));
                }
            }
        }
        volverA(nav, base);
    }

    // A purchase from a supplier: the supplier picked, one line, saved, and its page.
    {
        QWidget* lista = abrirSeccion(container, nav, AppSection::compras);
        if (QAbstractButton* nueva = boton(lista, "nuevaCompraButton")) {
            nueva->click();
            auto* form = qobject_cast<CompraFormScreen*>(esperarOtraPantalla(nav, lista, QStringLiteral("nueva compra")));
            if (!form) {
                falla(QStringLiteral("no se abrió el formulario de compra"));
            } else {
                if (QAbstractButton* elegir = boton(form, "proveedorSelectorButton"))
                    elegir->click();
                if (QDialog* d = dialogoLlamado(app, "proveedorBuscadorDialog")) {
                    // Part of the supplier's name is enough; the results come after a search, so
                    // both the visible list and a first row are awaited before clicking.
                    QTest::keyClicks(d->findChild<QLineEdit*>(QStringLiteral("proveedorBuscarInput")), QStringLiteral("Distri"));
                    auto* resultados = d->findChild<QListView*>(QStringLiteral("proveedorBuscarResultados"));
                    if (esperar([&] { return resultados->isVisible() && resultados->model()->rowCount() > 0; })) {
                        foto(d, QStringLiteral("dia_compra_proveedor"));
                        const QModelIndex primero = resultados->model()->index(0, 0);
                        QTest::mouseClick(resultados->viewport(), Qt::LeftButton, {}, resultados->visualRect(primero).center());
                    } else {
                        falla(QStringLiteral("no se encontró el proveedor"));
                    }
                    // The article search is typed only after this dialog has gone, so that the
                    // form underneath has the supplier and can take the focus.
                    esperar([&] { return !d->isVisible(); }, 5000);
                } else {
                    falla(QStringLiteral("no se abrió el buscador de proveedores"));
                }
                buscarArticulo(form, "compraBuscador", codigo);
                if (QDialog* d = dialogoLlamado(app, "compraItemDialog")) {
                    QLineEdit* cantidad = d->findChild<AppTextField*>(QStringLiteral("cantidadField"))->lineEdit();
                    // Selected first so that the typing replaces the quantity already in the
                    // field. If it held a 1, typing without this would give 112 or 121 instead of
                    // 12.
                    cantidad->selectAll();
                    QTest::keyClicks(cantidad, QStringLiteral("12"));
                    foto(d, QStringLiteral("dia_compra_linea"));
                    if (QAbstractButton* agregar = boton(d, "agregarButton"))
                        agregar->click();
                } else {
                    falla(QStringLiteral("no se abrió la línea de compra"));
                }
                // The line widget in the form shows that the dialog's answer arrived; registering
                // before that would send a purchase with no lines.
                if (!esperar([&] { return form->findChild<QWidget*>(QStringLiteral("lineaDeCompra")) != nullptr; }))
                    falla(QStringLiteral("la línea no llegó a la compra"));
                foto(app, QStringLiteral("dia_compra_form"));
                if (QAbstractButton* registrar = boton(form, "registrarCompraButton"))
                    registrar->click();
                // The same list opened at the start of the step must come back, since its new row
                // is looked for next.
                if (esperarOtraPantalla(nav, form, QStringLiteral("compra registrada")) != lista)
                    falla(QStringLiteral("la compra no volvió a la lista"));
                foto(app, QStringLiteral("dia_compras"));
                if (elegirFila(lista, "comprasLista", QStringLiteral("Distribuidora"), QStringLiteral("la compra"))) {
                    if (!qobject_cast<CompraDetailScreen*>(esperarOtraPantalla(nav, lista, QStringLiteral("detalle de compra"))))
                        falla(QStringLiteral("no se abrió el detalle de la compra"));
                    foto(app, QStringLiteral("dia_compra_detalle"));
                }
            }
        }
        volverA(nav, base);
    }

    // A quote made in its form, then sold from its page.
    {
        QWidget* lista = abrirSeccion(container, nav, AppSection::presupuestos);
        if (QAbstractButton* nuevo = boton(lista, "nuevoPresupuestoButton")) {
            nuevo->click();
            auto* form = qobject_cast<PresupuestoFormScreen*>(esperarOtraPantalla(nav, lista, QStringLiteral("nuevo presupuesto")));
            if (!form) {
                falla(QStringLiteral("no se abrió el formulario de presupuesto"));
            } else {
                // A word of the description first: the matches listed under the field.
                if (auto* buscador = form->findChild<ArticuloSearchField*>(QStringLiteral("presupuestoBuscador"))) {
                    buscador->input()->setFocus();
                    QTest::keyClicks(buscador->input(), QStringLiteral("yerba"));
                    auto* resultados = buscador->findChild<QWidget*>(QStringLiteral("articuloSearchResults"));
                    if (!esperar([&] { return resultados && resultados->isVisible(); }))
                        falla(QStringLiteral("el buscador no mostró coincidencias"));
                    foto(app, QStringLiteral("dia_buscador_coincidencias"));
                    // The word is removed before buscarArticulo types the code into the same
                    // field, which does not clear it.
                    buscador->input()->clear();
                }
                buscarArticulo(form, "presupuestoBuscador", codigo);
                if (QDialog* d = dialogoLlamado(app, "lineaPresupuestoDialog")) {
                    QLineEdit* cantidad = d->findChild<AppTextField*>(QStringLiteral("cantidadField"))->lineEdit();
                    cantidad->selectAll();
                    QTest::keyClicks(cantidad, QStringLiteral("3"));
                    if (QAbstractButton* listo = boton(d, "confirmarLineaButton"))
                        listo->click();
                } else {
                    falla(QStringLiteral("no se abrió la línea del presupuesto"));
                }
                foto(app, QStringLiteral("dia_presupuesto_form"));
                if (QAbstractButton* guardar = boton(form, "guardarPresupuestoButton"))
                    guardar->click();
                // Waits for the type of screen and not just for a change, so a list shown for a
                // moment between the form and the quote's page does not end the wait too early.
                esperar([&] { return qobject_cast<PresupuestoDetailScreen*>(nav->top()) != nullptr; }, 20000);
                auto* detalle = qobject_cast<PresupuestoDetailScreen*>(nav->top());
                if (!detalle) {
                    falla(QStringLiteral("el presupuesto guardado no abrió su página"));
                } else {
                    foto(app, QStringLiteral("dia_presupuesto_detalle"));
                    if (QAbstractButton* convertir = boton(detalle, "convertirButton")) {
                        convertir->click();
                        if (QDialog* d = dialogoLlamado(app, "convertirPresupuestoDialog")) {
                            foto(d, QStringLiteral("dia_presupuesto_convertir"));
                            if (QAbstractButton* confirmar = boton(d, "confirmarButton"))
                                confirmar->click();
                            // Success is the sale's page on top: the conversion leaves the quote's
                            // page for that of the sale it made.
                            if (!esperar([&] { return qobject_cast<VentaDetailScreen*>(nav->top()) != nullptr; }, 20000))
                                falla(QStringLiteral("el presupuesto no se convirtió en venta"));
                            foto(app, QStringLiteral("dia_presupuesto_vendido"));
                        } else {
                            falla(QStringLiteral("no se abrió la conversión en venta"));
                        }
                    }
                }
            }
        }
        volverA(nav, base);
    }

    // A new customer, from the customers' list.
    const QString clienteNuevo = QStringLiteral("Martina Ruiz");
    {
        QWidget* lista = abrirSeccion(container, nav, AppSection::clientes);
        if (QAbstractButton* nuevo = boton(lista, "nuevoClienteButton")) {
            nuevo->click();
            QWidget* form = esperarOtraPantalla(nav, lista, QStringLiteral("nuevo cliente"));
            if (auto* nombre = form->findChild<AppTextField*>(QStringLiteral("cliente_nombre"))) {
                QTest::keyClicks(nombre->lineEdit(), clienteNuevo);
                QTest::keyClicks(form->findChild<AppTextField*>(QStringLiteral("cliente_telefono"))->lineEdit(),
                                 QStringLiteral("11 4567-8901"));
                foto(app, QStringLiteral("dia_cliente_nuevo"));
                if (QAbstractButton* guardar = boton(form, "clienteGuardar"))
                    guardar->click();
                // Saving returns to the list. If the form refuses the data it stays on top, the
                // wait runs out and both failures are counted.
                if (esperarOtraPantalla(nav, form, QStringLiteral("cliente guardado")) != lista)
                    falla(QStringLiteral("el cliente nuevo no volvió a la lista"));
            } else {
                falla(QStringLiteral("no se abrió el formulario de cliente"));
            }
        }
        volverA(nav, base);
    }

    // A delivery note made in its form.
    {
        QWidget* lista = abrirSeccion(container, nav, AppSection::remitos);
        if (QAbstractButton* nuevo = boton(lista, "nuevoRemitoButton")) {
            nuevo->click();
            auto* form = qobject_cast<RemitoFormScreen*>(esperarOtraPantalla(nav, lista, QStringLiteral("nuevo remito")));
            if (!form) {
                falla(QStringLiteral("no se abrió el formulario de remito"));
            } else {
                buscarArticulo(form, "remitoBuscador", codigo);
                if (QDialog* d = dialogoLlamado(app, "itemCantidadDialog")) {
                    QLineEdit* cantidad = d->findChild<AppTextField*>(QStringLiteral("cantidadField"))->lineEdit();
                    cantidad->selectAll();
                    QTest::keyClicks(cantidad, QStringLiteral("4"));
                    if (QAbstractButton* agregar = boton(d, "agregarButton"))
                        agregar->click();
                } else {
                    falla(QStringLiteral("no se abrió la cantidad del remito"));
                }
                foto(app, QStringLiteral("dia_remito_form"));
                if (QAbstractButton* generar = boton(form, "generarRemitoButton"))
                    generar->click();
                // Generating asks for confirmation first; the note is made only after the second
                // click, and the return to the list is awaited after it.
                if (QDialog* d = dialogoLlamado(app, "confirmarRemitoDialog")) {
                    foto(d, QStringLiteral("dia_remito_confirmar"));
                    if (QAbstractButton* confirmar = boton(d, "confirmarButton"))
                        confirmar->click();
                } else {
                    falla(QStringLiteral("no se pidió confirmar el remito"));
                }
                if (esperarOtraPantalla(nav, form, QStringLiteral("remito generado")) != lista)
                    falla(QStringLiteral("el remito no volvió a la lista"));
                foto(app, QStringLiteral("dia_remitos"));
            }
        }
        volverA(nav, base);
    }

    // A quote on paper.
    lector = api->cliente();
    DevApiProceso::ingresar(*lector);
    Json items = Json::array();
    const Json pagina = await(lector->get(QStringLiteral("/articulos"))).data;
    // Accepts the list of articles either as a page with its rows under "data" or as a bare array.
    for (const Json& a : pagina.is_object() ? pagina.at("data") : pagina)
        if (items.size() < 4)
            items.push_back(Json{{"articulo_id", a.at("id")}, {"cantidad", items.size() + 1}});
    Json pedido{{"items", items}, {"descuento_porcentaje", 5}, {"dias_validez", 15}, {"observaciones", "Entrega en el local."}};
    // A rejected request or a failed print is counted and the day goes on, because nothing after
    // this needs the quote.
    try {
        const PresupuestoModel presupuesto = PresupuestoModel::fromJson(await(lector->post(QStringLiteral("/presupuestos"), pedido)).data);
        fotoDePdf(await(presupuestoPdf(presupuesto, std::nullopt)), QStringLiteral("presupuesto_pdf"));
    } catch (const std::exception& e) {
        falla(QStringLiteral("presupuesto: ") + QString::fromUtf8(e.what()));
    }

    // The server goes away for a sale: it is kept on this machine and sent once the server is back.
    pos = qobject_cast<PosScreen*>(appSectionEntry(AppSection::nuevaVenta).builder(container));
    nav->push(pos);
    app->activateWindow();
    (void)QTest::qWaitForWindowActive(app);
    // Read while the process still exists. The replacement must listen on the same port, since the
    // application was given its server's address at the start and is not restarted.
    const QString puerto = QString::number(api->base.port());
    // Checked before the server stops, because the new process starts without these sales,
    // movements and customers and they could not be counted afterwards.
    sinDuplicados(*lector, vendidas, QStringLiteral("antes de cortarse"), {notaDeCaja}, {clienteNuevo});
    // Destroying the object takes the server away. The counter screen was opened before, so what
    // is tried is a sale caught by the cut and not the opening of the counter.
    api.reset();
    QString ventaSinConexion;
    if (VentaResultadoDialog* r = vender(app, pos, codigo, efectivo)) {
        foto(r, QStringLiteral("dialogo_venta_sin_conexion"));
        // The flag in the result tells a sale kept on the machine from one the server accepted;
        // without it the later wait for the sale to arrive would prove nothing.
        if (!r->venta().offline)
            falla(QStringLiteral("la venta sin servidor no quedó guardada en la máquina"));
        ventaSinConexion = r->venta().id;
        QTest::keyClick(r, Qt::Key_Escape);
    }
    api = std::make_unique<DevApiProceso>();
    // The original arguments are repeated, with the sessions file among them, so the application's
    // session is still valid in the new process and the queued sale can be sent without signing in
    // again.
    const QString fallo = api->iniciar(argumentos + QStringList{QStringLiteral("--port"), puerto});
    if (!fallo.isEmpty())
        falla(fallo);
    nav->pop();
    // Nothing tells the application the server is back: its periodic run sends the sale.
    if (!ventaSinConexion.isEmpty()) {
        // The earlier client belongs to the process that is gone, so a new one is made and signed
        // in.
        lector = api->cliente();
        DevApiProceso::ingresar(*lector);
        if (!llegaAlServidor(*lector, ventaSinConexion))
            falla(QStringLiteral("la venta sin conexión no se envió al volver el servidor"));
        QWidget* lista = abrirSeccion(container, nav, AppSection::ventas);
        if (QAbstractButton* actualizar = boton(lista, "actualizarButton"))
            actualizar->click();
        foto(app, QStringLiteral("dia_venta_sincronizada"));
        volverA(nav, base);
    }

    // The register closed last, with what the drawer holds. The restarted stand-in began its day
    // afresh, so its register is opened again first.
    caja = new CajaScreen(container);
    nav->push(caja);
    // The screen shows one button or the other once the register's state has loaded. Waiting for
    // either avoids deciding too early, when neither is there and the register would seem not to
    // need opening.
    if (esperar([&] {
            auto* abrir = caja->findChild<QAbstractButton*>(QStringLiteral("abrirCajaButton"));
            auto* cerrar = caja->findChild<QAbstractButton*>(QStringLiteral("cerrarCajaButton"));
            return (abrir && abrir->isVisible()) || (cerrar && cerrar->isVisible());
        })) {
        auto* abrir = caja->findChild<QAbstractButton*>(QStringLiteral("abrirCajaButton"));
        if (abrir && abrir->isVisible() && abrir->isEnabled()) {
            abrir->click();
            confirmarMonto(app, "abrirCajaDialog", "aperturaMonto", QStringLiteral("20000"), QStringLiteral("dia_abrir_caja_otra_vez"));
        }
    }
    // Found only after the register is open, so this wait also covers the confirmation of the
    // opening amount just above.
    if (QAbstractButton* cerrar = boton(caja, "cerrarCajaButton")) {
        cerrar->click();
        // The same 20000 the register was reopened with. The sales and the movement from before
        // the restart belong to a day the new process does not know.
        if (confirmarMonto(app, "cerrarCajaDialog", "cierreMonto", QStringLiteral("20000"), QStringLiteral("dialogo_cerrar_caja"))) {
            if (QDialog* resultado = dialogoLlamado(app, "resultadoCierreDialog")) {
                foto(resultado, QStringLiteral("dialogo_cierre_de_caja"));
                resultado->accept();
            }
            foto(app, QStringLiteral("admin_caja_cerrada"));
        }
    }
    nav->pop();
    // The sale kept while the server was away arrived once, and the day's last register is closed.
    if (!ventaSinConexion.isEmpty())
        sinDuplicados(*lector, {ventaSinConexion}, QStringLiteral("al final del día"));
}

// The members are plain pointers to string literals, so a Cuenta can be written in place in a call
// and copied without thought for ownership.
struct Cuenta {
    const char* clave; // prefix of the pictures
    const char* email;
    const char* password;
};

// The login form filled and sent; true once Inicio shows.
bool ingresar(MainApp* app, const Cuenta& cuenta, bool conFoto = false)
{
    Navigator* nav = app->navigator();
    // Waits for the form, as the start-up may show something else first. A session that was kept
    // would skip the form and fail here, so the caller must start with an empty store.
    if (!esperarArriba<LoginScreen>(nav)) {
        falla(QStringLiteral("no apareció el ingreso"));
        return false;
    }
    if (conFoto)
        foto(app, QStringLiteral("ingreso"));
    auto* email = nav->top()->findChild<AppTextField*>(QStringLiteral("loginEmail"));
    auto* password = nav->top()->findChild<AppTextField*>(QStringLiteral("loginPassword"));
    QTest::keyClicks(email->lineEdit(), QString::fromLatin1(cuenta.email));
    QTest::keyClicks(password->lineEdit(), QString::fromLatin1(cuenta.password));
    QTest::keyClick(password->lineEdit(), Qt::Key_Return);
    // Reaching Inicio is the proof that the account was accepted; a refused one stays on the form
    // until the wait runs out.
    if (!esperarArriba<HomeScreen>(nav)) {
        falla(QStringLiteral("no llegó al inicio: ") + QString::fromLatin1(cuenta.email));
        return false;
    }
    return true;
}

// The window closed while a sale's request is out (the stand-in stops reading for a while): the
// cashier is asked, closes anyway, and the next start of the application sends the stored sale.
// Every sale is once on the server.
void cerrarConVentaEnVuelo(DevApiProceso& api, const Cuenta& cuenta)
{
    // The store and the documents folder live outside both starts of the application. They carry
    // the session and the stored sale from the one that is closed to the next, as a real machine
    // would.
    auto store = std::make_shared<MemoryProtectedStore>();
    QTemporaryDir documentos;
    // Starts the application on a container prepared with the shared store and folder. The
    // overrides come before the start, which already reads through them. On failure the error is
    // counted and the pointer returned is null, which both callers check.
    const auto arrancar = [&](ProviderContainer& container) -> std::unique_ptr<MainApp> {
        container.overrideWithValue(protectedStoreProvider, std::shared_ptr<ProtectedStore>(store));
        container.overrideWithValue(appDocumentsDirectoryProvider, std::make_shared<QString>(documentos.path()));
        const auto arranque = await(Arranque::arrancar(container));
        if (!arranque.app)
            falla(QStringLiteral("no arrancó: ") + arranque.error);
        return std::unique_ptr<MainApp>(arranque.app);
    };
    auto lector = api.cliente();
    DevApiProceso::ingresar(*lector);
    const QString codigo = json::str(await(lector->get(QStringLiteral("/articulos/art-1"))).data.at("codigo_barras"));
    QString ventaId;
    {
        // The container is declared before the window so that it is destroyed after it: the window
        // and its screens use it until the end. The block closes both before the second start.
        ProviderContainer container;
        std::unique_ptr<MainApp> app = arrancar(container);
        if (!app || !ingresar(app.get(), cuenta))
            return;
        auto* pos = qobject_cast<PosScreen*>(appSectionEntry(AppSection::nuevaVenta).builder(container));
        app->navigator()->push(pos);
        app->activateWindow();
        (void)QTest::qWaitForWindowActive(app.get());
        auto* buscador = pos->findChild<ArticuloSearchField*>(QStringLiteral("posBuscador"));
        QTest::keyClick(pos->findChild<QWidget*>(QStringLiteral("posCuerpo")), Qt::Key_F2);
        QTest::keyClicks(buscador->input(), codigo);
        QTest::keyClick(buscador->input(), Qt::Key_Return);
        if (!esperar([&] { return pos->totalACobrar() > 0; }, 10000)) {
            falla(QStringLiteral("el artículo no llegó al carrito"));
            return;
        }
        // The stand-in takes the connection and reads nothing until it is resumed.
        ::kill(pid_t(api.proceso.processId()), SIGSTOP);
        QTest::keyClick(buscador->input(), Qt::Key_F12);
        if (auto* pago = esperarDialogo<EfectivoPagoDialog>(app.get())) {
            QLineEdit* campo = pago->findChild<AppTextField*>(QStringLiteral("efectivoMonto"))->lineEdit();
            QTest::keyClicks(campo, pesosParaTeclear(pos->totalACobrar()));
            QTest::keyClick(campo, Qt::Key_Return);
        }
        // The sale has to be under way when the window is closed; otherwise closing would have no
        // reason to ask and the case would not be the one meant.
        if (!esperar([&] { return container.read(ventaControllerProvider)->state().isLoading; }, 5000))
            falla(QStringLiteral("la venta no quedó en curso"));
        // Read while the request is out and the container still exists. This id is what identifies
        // the sale on the server after the second start.
        ventaId = container.read(cartProvider)->intento().idActual().value_or(QString());
        app->close();
        if (QDialog* pregunta = dialogoLlamado(app.get(), "posConfirmarSalidaEnVuelo")) {
            foto(pregunta, QStringLiteral("dialogo_cerrar_con_venta_en_curso"));
            if (QAbstractButton* salir = boton(pregunta, "posSalirIgual"))
                salir->click();
        } else {
            falla(QStringLiteral("cerrar con una venta en curso no preguntó"));
        }
        // Hidden is enough as a sign of closing: the window object belongs to the unique_ptr and
        // is destroyed in the next step.
        if (!esperar([&] { return !app->isVisible(); }, 5000))
            falla(QStringLiteral("la ventana no se cerró"));
        app.reset();
        // Objects released with deleteLater wait for an event loop that does not come back here,
        // so their deletion is forced while the container they may use is still alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ::kill(pid_t(api.proceso.processId()), SIGCONT);
    // Checked after the server is running again, so that leaving here does not keep it stopped for
    // whoever uses it next.
    if (ventaId.isEmpty())
        return;

    // The next start, the same session kept: the stored sale is queued and the sync sends it.
    ProviderContainer container;
    std::unique_ptr<MainApp> app = arrancar(container);
    if (!app)
        return;
    // No credentials are typed this time: Inicio must appear from the session in the store. A
    // login form here means the session was lost between the two starts.
    if (!esperarArriba<HomeScreen>(app->navigator()))
        falla(QStringLiteral("no volvió a la sesión al arrancar otra vez"));
    // The text has to match exactly, and the message is awaited before the sale is looked for on
    // the server, since the snack bar shows it for a limited time.
    if (esperar([&] { return app->snackBar()->text() == QStringLiteral("Se envía una venta que quedó pendiente."); }))
        foto(app.get(), QStringLiteral("admin_venta_pendiente_enviada"));
    else
        falla(QStringLiteral("no avisó de la venta que quedó pendiente"));
    if (!llegaAlServidor(*lector, ventaId))
        falla(QStringLiteral("la venta que quedó en curso no llegó al servidor"));
    sinDuplicados(*lector, {ventaId}, QStringLiteral("tras cerrar con una venta en curso"));
    app.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void recorrer(std::unique_ptr<DevApiProceso>& api, const QStringList& argumentos, const Cuenta& cuenta)
{
    // A new store and a new folder for each account, so no session or data from the previous walk
    // remains and the login form is what comes up.
    auto store = std::make_shared<MemoryProtectedStore>();
    QTemporaryDir documentos;
    ProviderContainer container;
    container.overrideWithValue(protectedStoreProvider, std::shared_ptr<ProtectedStore>(store));
    container.overrideWithValue(appDocumentsDirectoryProvider, std::make_shared<QString>(documentos.path()));

    const auto arranque = await(Arranque::arrancar(container));
    if (!arranque.app) {
        falla(QStringLiteral("no arrancó: ") + arranque.error);
        return;
    }
    // The start hands over a bare pointer; from here it is owned, so the early return after a
    // failed sign-in destroys the window too. The container is declared earlier and outlives it.
    std::unique_ptr<MainApp> app(arranque.app);
    app->resize(1280, 800);
    app->show();
    Navigator* nav = app->navigator();
    const QString prefijo = QString::fromLatin1(cuenta.clave) + QLatin1Char('_');

    // The login form looks the same for both accounts, so its picture is taken just once, for the
    // administrator.
    if (!ingresar(app.get(), cuenta, QString::fromLatin1(cuenta.clave) == QLatin1String("admin")))
        return;
    foto(app.get(), prefijo + QStringLiteral("inicio"));
    // Narrow enough to show the other arrangement of Inicio, then back to the full size, which the
    // pictures of the sections need.
    app->resize(800, 700);
    foto(app.get(), prefijo + QStringLiteral("inicio_angosto"));
    app->resize(1280, 800);

    const UserModel* user = usuarioDe(container.read(authControllerProvider)->state());
    // The sections are built for the signed-in user, so the employee's pictures cover what that
    // role can see. Each one is pushed and popped directly, and its key completes the name of the
    // picture, as in empleado_ followed by the key.
    for (const AppSectionEntry& seccion : buildAppSections(user)) {
        if (!seccion.visible)
            continue;
        nav->push(seccion.builder(container));
        foto(app.get(), prefijo + appSectionKey(seccion.section));
        nav->pop();
        asentar(200);
    }
    // Each section from Inicio's sidebar, which puts it in Inicio's place, and back: by the arrow,
    // then by Escape. Both land on Inicio again.
    app->activateWindow();
    (void)QTest::qWaitForWindowActive(app.get());
    for (const AppSectionEntry& seccion : buildAppSections(user)) {
        if (!seccion.visible)
            continue;
        const QString clave = appSectionKey(seccion.section);
        // The same section twice, first back by the arrow and then by Escape, so each way is tried
        // from a newly opened screen.
        for (const bool conEscape : {false, true}) {
            // Read again on each round: the sidebar replaces Inicio, so the instance from the
            // round before may no longer exist.
            QWidget* inicio = nav->top();
            auto* entrada = inicio->findChild<QAbstractButton*>(QStringLiteral("sidebarTile_") + clave);
            if (!entrada) {
                falla(clave + QStringLiteral(": no está en la barra lateral"));
                // Leaves the two ways back for this section and goes on with the next one.
                break;
            }
            entrada->click();
            QWidget* pantalla = esperarOtraPantalla(nav, inicio, clave + QStringLiteral(" desde la barra lateral"));
            asentar(300);
            if (conEscape) {
                QWidget* foco = QApplication::focusWidget();
                // Escape goes to the widget with the focus, as it would from a keyboard, so that a
                // field which handles the key itself is covered. If the focus is outside the
                // screen, the screen receives it.
                QTest::keyClick(foco && pantalla->isAncestorOf(foco) ? foco : pantalla, Qt::Key_Escape);
            } else if (auto* volver = pantalla->findChild<QAbstractButton*>(QStringLiteral("volverButton"))) {
                volver->click();
            }
            // A depth of 1 means that Inicio is alone in the navigator. Without that check a way
            // back that stacked a new Inicio on top of the section would pass unnoticed.
            if (!esperarArriba<HomeScreen>(nav, 5000) || nav->depth() != 1)
                falla(clave + (conEscape ? QStringLiteral(": Escape") : QStringLiteral(": la flecha")) +
                      QStringLiteral(" no volvió al inicio"));
        }
    }
    // The day last: it stops and restarts the stand-in, which forgets what was sold before.
    if (QString::fromLatin1(cuenta.clave) == QLatin1String("admin"))
        dia(api, argumentos, app.get(), container);

    // Same order as when closing after a pending sale: the window first, then the deletions it
    // left posted, and the container last when the function ends.
    app.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

int main(int argc, char* argv[])
{
    // The shop's own clock, so the dates of the pages read like the clock in the top bar.
    qputenv("TZ", "America/Argentina/Buenos_Aires");
    // Created after the time zone is set, so dates are read in that zone from the start, and
    // before any widget, as Qt requires.
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ordavio"));
    QApplication::setOrganizationName(QStringLiteral("Ordavio"));
    const QStringList args = qapp.arguments();
    // The first argument is the folder for the pictures; the default is relative to the directory
    // the program is run from.
    carpeta = args.size() > 1 ? args.at(1) : QStringLiteral("docs/screens");
    QDir().mkpath(carpeta);
    if (qEnvironmentVariableIsEmpty("ORDAVIO_BIN_DIR"))
        qputenv("ORDAVIO_BIN_DIR", QCoreApplication::applicationDirPath().section(QLatin1Char('/'), 0, -2).toUtf8());

    // A shop with electronic invoicing; the sessions outlive a restart of the server.
    QTemporaryDir datos;
    // Kept together because dia starts the server a second time with the same list. The sessions
    // file sits in a folder that lasts until main ends, so both processes read the same one.
    const QStringList argumentos{QStringLiteral("--factura-electronica"), QStringLiteral("--sesiones"),
                                 datos.filePath(QStringLiteral("sesiones.txt"))};
    auto api = std::make_unique<DevApiProceso>();
    const QString fallo = api->iniciar(argumentos);
    if (!fallo.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(fallo));
        // Ends at once instead of counting a failure: without the server no screen after the
        // sign-in could be reached.
        return 1;
    }
    // Set after the server has started, since its address is known only then, and before the first
    // start of the application, which happens in recorrer.
    qputenv("ORDAVIO_API_URL", api->base.toString().toUtf8());
    qputenv(Arranque::kVariablePuerto, "0");

    // The order matters: the administrator's day replaces the process behind `api`, and the later
    // walks use whatever it holds then. The last one takes the process itself rather than the
    // pointer, as it only pauses it and never replaces it.
    recorrer(api, argumentos, {"admin", "admin@demo.ordavio", "demo-admin"});
    recorrer(api, argumentos, {"empleado", "empleado@demo.ordavio", "demo-empleado"});
    cerrarConVentaEnVuelo(*api, {"admin", "admin@demo.ordavio", "demo-admin"});
    return fallas == 0 ? 0 : 1;
}
