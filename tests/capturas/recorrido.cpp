// Walks the application the way a person would and leaves a picture of every screen: the real
// start-up, sign-in and sections, against the stand-in API started as its own process. Run by
// scripts/screenshots.sh; not a test (it checks nothing but that each step is reachable).
//
// Only the protected store is replaced (no keychain is needed to take pictures).
#include "app/main_app.h"
#include "app/navigator.h"
#include "controllers/auth_controller.h"
#include "core/navigation/app_section.h"
#include "core/widgets/app_text_field.h"
#include "providers/auth_providers.h"
#include "providers/core_providers.h"
#include "providers/offline_providers.h"
#include "screens/home/home_screen.h"
#include "screens/caja/caja_screen.h"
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
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

QString carpeta;
int fallas = 0;

void falla(const QString& que)
{
    std::fprintf(stderr, "recorrido: %s\n", qPrintable(que));
    ++fallas;
}

// Lets pending answers arrive and the layouts settle before a picture.
void asentar(int ms = 1200)
{
    QTest::qWait(ms);
}

void foto(QWidget* w, const QString& nombre)
{
    asentar();
    const QString archivo = carpeta + QLatin1Char('/') + nombre + QStringLiteral(".png");
    if (!w->grab().save(archivo))
        falla(QStringLiteral("no se pudo guardar ") + archivo);
    else
        std::printf("%s\n", qPrintable(archivo));
}

template <class S>
bool esperarArriba(Navigator* nav, int ms = 15000)
{
    return QTest::qWaitFor([&] { return qobject_cast<S*>(nav->top()) != nullptr; }, ms);
}

template <class T>
T* dialogoVisible(QWidget* app)
{
    for (T* d : app->findChildren<T*>())
        if (d->isVisible())
            return d;
    return nullptr;
}

template <class F>
bool esperar(F&& listo, int ms = 15000)
{
    return QTest::qWaitFor(std::forward<F>(listo), ms);
}

template <class T>
T* esperarDialogo(QWidget* app, int ms = 15000)
{
    T* d = nullptr;
    esperar([&] { return (d = dialogoVisible<T>(app)) != nullptr; }, ms);
    return d;
}

QDialog* dialogoLlamado(QWidget* app, const char* nombre)
{
    QDialog* d = nullptr;
    esperar([&] {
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
    QTemporaryDir tmp;
    const QString archivo = tmp.filePath(QStringLiteral("doc.pdf"));
    QFile f(archivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size()) {
        falla(QStringLiteral("no se pudo escribir el PDF ") + nombre);
        return;
    }
    f.close();
    const QString salida = carpeta + QLatin1Char('/') + nombre;
    const int rc = QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                                                 QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                                 QStringLiteral("1"), QStringLiteral("-singlefile"), archivo, salida});
    if (rc != 0)
        falla(QStringLiteral("pdftoppm falló con ") + nombre);
    else
        std::printf("%s.png\n", qPrintable(salida));
}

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
    QDialog* d = dialogoLlamado(app, dialogo);
    if (!d) {
        falla(QStringLiteral("no se abrió el diálogo de ") + nombreFoto);
        return false;
    }
    QLineEdit* edit = d->findChild<AppTextField*>(QString::fromLatin1(campo))->lineEdit();
    QTest::keyClicks(edit, monto);
    foto(d, nombreFoto);
    QTest::keyClick(edit, Qt::Key_Return);
    return true;
}

// One sale by keyboard at the counter: code, Enter, F12, the cash, Enter. The result dialog.
VentaResultadoDialog* vender(MainApp* app, PosScreen* pos, const QString& codigo, const QString& efectivo, const QString& fotoPago = {})
{
    auto* buscador = pos->findChild<ArticuloSearchField*>(QStringLiteral("posBuscador"));
    QTest::keyClick(pos->findChild<QWidget*>(QStringLiteral("posCuerpo")), Qt::Key_F2);
    QTest::keyClicks(buscador->input(), codigo);
    QTest::keyClick(buscador->input(), Qt::Key_Return);
    if (!esperar([&] { return pos->totalACobrar() > 0; }, 10000)) {
        falla(QStringLiteral("el artículo no llegó al carrito"));
        return nullptr;
    }
    QTest::keyClick(buscador->input(), Qt::Key_F12);
    auto* pago = esperarDialogo<EfectivoPagoDialog>(app);
    if (!pago) {
        falla(QStringLiteral("F12 no abrió el pago"));
        return nullptr;
    }
    QLineEdit* campo = pago->findChild<AppTextField*>(QStringLiteral("efectivoMonto"))->lineEdit();
    QTest::keyClicks(campo, efectivo);
    if (!fotoPago.isEmpty())
        foto(pago, fotoPago);
    QTest::keyClick(campo, Qt::Key_Return);
    auto* resultado = esperarDialogo<VentaResultadoDialog>(app, 20000);
    if (!resultado)
        falla(QStringLiteral("no apareció el resultado de la venta"));
    return resultado;
}

QString pesosParaTeclear(qint64 centavos)
{
    return QString::number(centavos / 100) + QLatin1Char(',') + QStringLiteral("%1").arg(centavos % 100, 2, 10, QLatin1Char('0'));
}

// The administrator's day: the register opened, a sale online and one while the server is away,
// the invoice and a quote on paper, the register closed.
void dia(std::unique_ptr<DevApiProceso>& api, const QStringList& argumentos, MainApp* app, ProviderContainer& container)
{
    Navigator* nav = app->navigator();
    auto lector = api->cliente();
    DevApiProceso::ingresar(*lector);
    const Json articulo = await(lector->get(QStringLiteral("/articulos/art-1"))).data;
    const QString codigo = json::str(articulo.at("codigo_barras"));
    const QString efectivo = pesosParaTeclear(articulo.at("precio_vigente").get<qint64>() * 2);

    auto* caja = new CajaScreen(container);
    nav->push(caja);
    if (QAbstractButton* abrir = boton(caja, "abrirCajaButton")) {
        abrir->click();
        if (confirmarMonto(app, "abrirCajaDialog", "aperturaMonto", QStringLiteral("20000"), QStringLiteral("dialogo_abrir_caja")))
            boton(caja, "cerrarCajaButton");
        foto(app, QStringLiteral("admin_caja_abierta"));
    }
    nav->pop();

    QPointer<PosScreen> pos = qobject_cast<PosScreen*>(appSectionEntry(AppSection::nuevaVenta).builder(container));
    nav->push(pos);
    app->activateWindow();
    (void)QTest::qWaitForWindowActive(app);
    if (VentaResultadoDialog* r = vender(app, pos, codigo, efectivo, QStringLiteral("dialogo_pago_efectivo"))) {
        foto(r, QStringLiteral("dialogo_venta_registrada"));
        const QString ventaId = r->venta().id;
        QTest::keyClick(r, Qt::Key_Escape);
        esperar([&] { return !dialogoVisible<VentaResultadoDialog>(app); }, 5000);
        // The invoice of that sale, as printed.
        ArcaRepository arca(lector);
        const ArcaEstado emisor = await(arca.estado());
        VentaModel venta = VentaModel::fromJson(await(lector->get(QStringLiteral("/ventas/") + ventaId)).data);
        if (!venta.comprobanteArca || !venta.comprobanteArca->autorizado())
            venta.comprobanteArca = await(arca.facturar(ventaId));
        fotoDePdf(facturaPdf(*venta.comprobanteArca, emisor, venta), QStringLiteral("factura_a4"));
        fotoDePdf(facturaPdf(*venta.comprobanteArca, emisor, venta, true), QStringLiteral("factura_ticket"));
    }
    nav->pop();

    // A quote on paper.
    lector = api->cliente();
    DevApiProceso::ingresar(*lector);
    Json items = Json::array();
    const Json pagina = await(lector->get(QStringLiteral("/articulos"))).data;
    for (const Json& a : pagina.is_object() ? pagina.at("data") : pagina)
        if (items.size() < 4)
            items.push_back(Json{{"articulo_id", a.at("id")}, {"cantidad", items.size() + 1}});
    Json pedido{{"items", items}, {"descuento_porcentaje", 5}, {"dias_validez", 15}, {"observaciones", "Entrega en el local."}};
    try {
        const PresupuestoModel presupuesto = PresupuestoModel::fromJson(await(lector->post(QStringLiteral("/presupuestos"), pedido)).data);
        fotoDePdf(await(presupuestoPdf(presupuesto, std::nullopt)), QStringLiteral("presupuesto_pdf"));
    } catch (const std::exception& e) {
        falla(QStringLiteral("presupuesto: ") + QString::fromUtf8(e.what()));
    }

    // The register closed, with what the drawer holds.
    caja = new CajaScreen(container);
    nav->push(caja);
    if (QAbstractButton* cerrar = boton(caja, "cerrarCajaButton")) {
        cerrar->click();
        if (confirmarMonto(app, "cerrarCajaDialog", "cierreMonto", QStringLiteral("20000"), QStringLiteral("dialogo_cerrar_caja"))) {
            if (QDialog* resultado = dialogoLlamado(app, "resultadoCierreDialog")) {
                foto(resultado, QStringLiteral("dialogo_cierre_de_caja"));
                resultado->accept();
            }
            foto(app, QStringLiteral("admin_caja_cerrada"));
        }
    }
    nav->pop();

    // Last, the server goes away for a sale: it is kept on this machine (the restarted stand-in
    // starts its day afresh, so this comes after everything the server must remember).
    pos = qobject_cast<PosScreen*>(appSectionEntry(AppSection::nuevaVenta).builder(container));
    nav->push(pos);
    app->activateWindow();
    (void)QTest::qWaitForWindowActive(app);
    const QString puerto = QString::number(api->base.port());
    api.reset();
    if (VentaResultadoDialog* r = vender(app, pos, codigo, efectivo)) {
        foto(r, QStringLiteral("dialogo_venta_sin_conexion"));
        QTest::keyClick(r, Qt::Key_Escape);
    }
    api = std::make_unique<DevApiProceso>();
    const QString fallo = api->iniciar(argumentos + QStringList{QStringLiteral("--port"), puerto});
    if (!fallo.isEmpty())
        falla(fallo);

    nav->pop();
}

struct Cuenta {
    const char* clave; // prefix of the pictures
    const char* email;
    const char* password;
};

void recorrer(std::unique_ptr<DevApiProceso>& api, const QStringList& argumentos, const Cuenta& cuenta)
{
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
    std::unique_ptr<MainApp> app(arranque.app);
    app->resize(1280, 800);
    app->show();
    Navigator* nav = app->navigator();
    const QString prefijo = QString::fromLatin1(cuenta.clave) + QLatin1Char('_');

    if (!esperarArriba<LoginScreen>(nav)) {
        falla(QStringLiteral("no apareció el ingreso"));
        return;
    }
    if (QString::fromLatin1(cuenta.clave) == QLatin1String("admin"))
        foto(app.get(), QStringLiteral("ingreso"));
    auto* email = nav->top()->findChild<AppTextField*>(QStringLiteral("loginEmail"));
    auto* password = nav->top()->findChild<AppTextField*>(QStringLiteral("loginPassword"));
    QTest::keyClicks(email->lineEdit(), QString::fromLatin1(cuenta.email));
    QTest::keyClicks(password->lineEdit(), QString::fromLatin1(cuenta.password));
    QTest::keyClick(password->lineEdit(), Qt::Key_Return);
    if (!esperarArriba<HomeScreen>(nav)) {
        falla(QStringLiteral("no llegó al inicio: ") + QString::fromLatin1(cuenta.email));
        return;
    }
    foto(app.get(), prefijo + QStringLiteral("inicio"));
    app->resize(800, 700);
    foto(app.get(), prefijo + QStringLiteral("inicio_angosto"));
    app->resize(1280, 800);

    const UserModel* user = usuarioDe(container.read(authControllerProvider)->state());
    for (const AppSectionEntry& seccion : buildAppSections(user)) {
        if (!seccion.visible)
            continue;
        nav->push(seccion.builder(container));
        foto(app.get(), prefijo + appSectionKey(seccion.section));
        nav->pop();
        asentar(200);
    }
    // The day last: it stops and restarts the stand-in, which forgets what was sold before.
    if (QString::fromLatin1(cuenta.clave) == QLatin1String("admin"))
        dia(api, argumentos, app.get(), container);

    app.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ordavio"));
    QApplication::setOrganizationName(QStringLiteral("Ordavio"));
    const QStringList args = qapp.arguments();
    carpeta = args.size() > 1 ? args.at(1) : QStringLiteral("docs/screens");
    QDir().mkpath(carpeta);
    if (qEnvironmentVariableIsEmpty("ORDAVIO_BIN_DIR"))
        qputenv("ORDAVIO_BIN_DIR", QCoreApplication::applicationDirPath().section(QLatin1Char('/'), 0, -2).toUtf8());

    // A shop with electronic invoicing; the sessions outlive a restart of the server.
    QTemporaryDir datos;
    const QStringList argumentos{QStringLiteral("--factura-electronica"), QStringLiteral("--sesiones"),
                                 datos.filePath(QStringLiteral("sesiones.txt"))};
    auto api = std::make_unique<DevApiProceso>();
    const QString fallo = api->iniciar(argumentos);
    if (!fallo.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(fallo));
        return 1;
    }
    qputenv("ORDAVIO_API_URL", api->base.toString().toUtf8());
    qputenv(Arranque::kVariablePuerto, "0");

    recorrer(api, argumentos, {"admin", "admin@demo.ordavio", "demo-admin"});
    recorrer(api, argumentos, {"empleado", "empleado@demo.ordavio", "demo-empleado"});
    return fallas == 0 ? 0 : 1;
}
