// Visiting a screen leaves nothing behind: every section opened from the sidebar, and the detail
// and form pages pushed over them, visited round after round by a signed-in administrator of
// the stand-in API's demo shop, with the application's theme. After a first round (which builds
// what lives for the whole run: providers, the icons, the synchronisation) the live QObjects of
// the process come back to the same count after every round, and the heap stays where it was.
#include "app/main_app.h"
#include "app/navigator.h"
#include "controllers/auth_controller.h"
#include "controllers/sync_controller.h"
#include "core/navigation/app_section.h"
#include "core/theme/app_theme.h"
#include "core/widgets/circular_progress.h"
#include "providers/auth_providers.h"
#include "providers/core_providers.h"
#include "providers/offline_providers.h"
#include "providers/sync_providers.h"
#include "screens/articulos/articulo_detail_screen.h"
#include "screens/articulos/articulo_form_screen.h"
#include "screens/articulos/stock_faltante_screen.h"
#include "screens/caja/caja_historial_screen.h"
#include "screens/clientes/cliente_detail_screen.h"
#include "screens/clientes/cliente_form_screen.h"
#include "screens/compras/compra_detail_screen.h"
#include "screens/compras/compra_form_screen.h"
#include "screens/empleados/comisiones_screen.h"
#include "screens/empleados/empleado_form_screen.h"
#include "screens/home/home_screen.h"
#include "screens/notificaciones/notificaciones_screen.h"
#include "screens/presupuestos/presupuesto_detail_screen.h"
#include "screens/presupuestos/presupuesto_form_screen.h"
#include "screens/proveedores/proveedor_detail_screen.h"
#include "screens/proveedores/proveedor_form_screen.h"
#include "screens/remitos/remito_detail_screen.h"
#include "screens/remitos/remito_form_screen.h"
#include "screens/ventas/venta_detail_screen.h"

#include "support/await.h"
#include "support/dev_api_proceso.h"
#include "support/memory_protected_store.h"
#include "support/objetos_vivos.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <malloc.h>

using namespace Qt::StringLiterals;

namespace {

// The bytes the process holds on the heap now.
qint64 memoriaEnUso()
{
    // Gives free memory back to the system first, so the reading starts from a heap without that
    // slack.
    malloc_trim(0);
    const struct mallinfo2 m = mallinfo2();
    // `uordblks` counts the bytes handed out from the arenas, `hblkhd` the large blocks taken
    // through mmap. Without the second, big buffers such as images could leak unnoticed.
    return qint64(m.uordblks + m.hblkhd);
}

} // namespace

class TstVisitasSinFugas : public QObject {
    Q_OBJECT

    DevApiProceso _api;
    // Stands in for the user's documents folder and is removed with the test object.
    QTemporaryDir _documentos;
    std::unique_ptr<ProviderContainer> _container;
    // Declared after the container, so it is destroyed before it even if cleanupTestCase() does
    // not get to do it.
    std::unique_ptr<MainApp> _app;
    std::unique_ptr<ObjetosVivos> _vivos;
    // Filled by initTestCase() and read by paginas(): the detail pages need records that exist on
    // the server.
    QString _clienteId, _proveedorId, _ventaId, _presupuestoId, _remitoId, _compraId;
    // Gathers the failures of all the rounds, so the test can report every screen that went wrong
    // and not just the first.
    QStringList _fallas;

    // The heap moves a little with what the allocator keeps at hand (some 20 KiB a round); a
    // round used to leave 400 KiB behind.
    static constexpr qint64 kMemoriaPorRonda = 120 * 1024;

    Navigator* nav() { return _app->navigator(); }

    // The top route shows, with nothing loading in it.
    bool quieta(QWidget* ruta)
    {
        // The null check comes first, because the route may be gone when this is asked.
        if (!ruta || nav()->top() != ruta || !ruta->isVisible())
            return false;
        // Searches the whole tree under the route. Hidden spinners are passed over, since a page
        // may keep one for later.
        for (CircularProgress* p : ruta->findChildren<CircularProgress*>())
            if (p->isVisible())
                return false;
        return true;
    }

    // Waits until the top route is `ruta`, settled, and the count of live objects has stopped
    // moving: whatever the visit started has ended.
    bool asentar(QWidget* ruta)
    {
        // No count can be -1, so the first look never passes for a repetition.
        qint64 antes = -1;
        int iguales = 0;
        return QTest::qWaitFor(
            [&] {
                // Objects waiting in deleteLater() are still alive and would be counted, so they
                // are deleted before each count.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                const qint64 ahora = _vivos->cuantos();
                // Three equal counts in a row are needed, with the route quiet. Counts of 510,
                // 500, 500, 500 give 0, 0, 1, 2 and end the wait at the fourth; a change or a
                // visible spinner starts again from 0.
                iguales = quieta(ruta) && ahora == antes ? iguales + 1 : 0;
                antes = ahora;
                return iguales >= 2;
            },
            20000);
    }

    // Each section from the sidebar of the one before, then home again.
    QStringList secciones()
    {
        QStringList fallas;
        // The visible sections depend on this user, so the walk follows what the sidebar offers to
        // the signed-in account.
        const UserModel* user = usuarioDe(_container->read(authControllerProvider)->state());
        QStringList claves;
        for (const AppSectionEntry& e : buildAppSections(user))
            if (e.visible)
                claves << appSectionKey(e.section);
        // Last, so that the walk ends on the home screen and the next one starts from the same
        // place.
        claves << u"inicio"_s;
        for (const QString& clave : claves) {
            // Looked up on the current top route at each step, since the sidebar of the previous
            // screen may be gone with it.
            auto* tile = nav()->top()->findChild<QAbstractButton*>(u"sidebarTile_"_s + clave);
            if (!tile) {
                fallas << clave + u": sin entrada en la barra lateral"_s;
                continue;
            }
            QWidget* antes = nav()->top();
            tile->click();
            // First the top route has to change, then the new one has to settle. If it never
            // changes, the second wait is skipped and the section is noted as a failure.
            if (!QTest::qWaitFor([&] { return nav()->top() != antes; }, 5000) || !asentar(nav()->top()))
                fallas << clave + u": no se asentó"_s;
        }
        return fallas;
    }

    // Each page pushed over the home screen and left with the back arrow.
    QStringList paginas()
    {
        // Holds functions and not widgets, so each page is built only when its turn comes, and
        // built anew in every round.
        const std::vector<std::pair<QString, std::function<QWidget*()>>> paginas = {
            {u"artículo"_s, [&] { return new ArticuloDetailScreen(*_container, u"art-1"_s); }},
            {u"artículo nuevo"_s, [&] { return new ArticuloFormScreen(*_container); }},
            {u"cliente"_s, [&] { return new ClienteDetailScreen(*_container, _clienteId); }},
            {u"cliente nuevo"_s, [&] { return new ClienteFormScreen(*_container); }},
            {u"proveedor"_s, [&] { return new ProveedorDetailScreen(*_container, _proveedorId); }},
            {u"proveedor nuevo"_s, [&] { return new ProveedorFormScreen(*_container); }},
            {u"venta"_s, [&] { return new VentaDetailScreen(*_container, _ventaId); }},
            {u"presupuesto"_s, [&] { return new PresupuestoDetailScreen(*_container, _presupuestoId); }},
            {u"presupuesto nuevo"_s, [&] { return new PresupuestoFormScreen(*_container); }},
            {u"remito"_s, [&] { return new RemitoDetailScreen(*_container, _remitoId); }},
            {u"remito nuevo"_s, [&] { return new RemitoFormScreen(*_container); }},
            {u"compra"_s, [&] { return new CompraDetailScreen(*_container, _compraId); }},
            {u"compra nueva"_s, [&] { return new CompraFormScreen(*_container); }},
            {u"empleado nuevo"_s, [&] { return new EmpleadoFormScreen(*_container); }},
            {u"comisiones"_s, [&] { return new ComisionesScreen(*_container); }},
            {u"historial de caja"_s, [&] { return new CajaHistorialScreen(*_container); }},
            {u"notificaciones"_s, [&] { return new NotificacionesScreen(*_container); }},
            {u"stock faltante"_s, [&] { return new StockFaltanteScreen(*_container); }},
        };
        QStringList fallas;
        for (const auto& [nombre, crear] : paginas) {
            // The route under the page: it must be on top again, and settled, once the page has
            // been left.
            QWidget* abajo = nav()->top();
            QWidget* pagina = crear();
            nav()->push(pagina);
            // A page that does not settle is noted but still closed below, so the next one starts
            // from the same route.
            if (!asentar(pagina))
                fallas << nombre + u": no se asentó"_s;
            // Prefers the page's own back button, which also exercises its way out; a page without
            // one is popped directly.
            auto* volver = pagina->findChild<QAbstractButton*>(u"volverButton"_s);
            if (volver)
                volver->click();
            else
                nav()->pop();
            // Settling here also waits for the destruction of the page just left, so its objects
            // do not count against the next one.
            if (!asentar(abajo))
                fallas << nombre + u": no volvió"_s;
        }
        return fallas;
    }

    // Objects are compared for equality, memory only within kMemoriaPorRonda.
    struct Cuenta {
        qint64 objetos;
        qint64 memoria;
    };
    // One round of visits; what is alive after it.
    Cuenta ronda()
    {
        // Both walks finish on the home screen, so every round ends where it began and its count
        // can be compared with the next.
        _fallas += secciones() + paginas();
        return {_vivos->cuantos(), memoriaEnUso()};
    }

private slots:
    void initTestCase()
    {
        // An empty text means the server started; any other is the reason it could not, and the
        // tests are then skipped rather than failed.
        const QString fallo = _api.iniciar();
        if (!fallo.isEmpty())
            QSKIP(qPrintable(fallo));
        auto lector = _api.cliente();
        DevApiProceso::ingresar(*lector);
        const auto leer = [&](const QString& ruta) { return await(lector->get(ruta)).data; };
        const auto crear = [&](const QString& ruta, Json cuerpo) {
            // `cuerpo` is a copy, so adding the items does not affect the caller. The four
            // documents created below share this one line, on the same article whose page is
            // visited.
            cuerpo["items"] = Json::array({Json{{"articulo_id", "art-1"}, {"cantidad", 1}, {"precio_unitario", 100000}}});
            return json::str(await(lector->post(ruta, cuerpo)).data.at("id"));
        };
        // at() throws when the list is empty, so a demo shop without clients stops the test here
        // and not later with an empty id.
        _clienteId = json::str(leer(u"/clientes"_s).at("data").at(0).at("id"));
        _proveedorId = json::str(leer(u"/proveedores"_s).at("data").at(0).at("id"));
        _ventaId = crear(u"/ventas"_s, {{"forma_pago", "efectivo"}, {"cliente_id", _clienteId.toStdString()}});
        _presupuestoId = crear(u"/presupuestos"_s, {{"cliente_id", _clienteId.toStdString()}, {"dias_validez", 15}, {"descuento_porcentaje", 0}});
        _remitoId = crear(u"/remitos"_s, {{"cliente_id", _clienteId.toStdString()}});
        // Uses the supplier's id, so it has to come after that has been read.
        _compraId = crear(u"/compras"_s, {{"proveedor_id", _proveedorId.toStdString()}, {"forma_pago", "efectivo"}});

        // The three overrides must be in place before the first read() below, which starts
        // building what depends on them.
        _container = std::make_unique<ProviderContainer>();
        _container->overrideWithValue(apiClientProvider, _api.cliente());
        _container->overrideWithValue(protectedStoreProvider, std::shared_ptr<ProtectedStore>(std::make_shared<MemoryProtectedStore>()));
        _container->overrideWithValue(appDocumentsDirectoryProvider, std::make_shared<QString>(_documentos.path()));
        auto auth = _container->read(authControllerProvider);
        // The controller begins by loading, and that has to be over before login() is called.
        QTRY_VERIFY_WITH_TIMEOUT(!auth->state().isLoading, 10000);
        await(auth->login(u"admin@demo.ordavio"_s, u"demo-admin"_s));
        // secciones() builds the list of sections from this user, so without one there would be
        // nothing to visit.
        QVERIFY(usuarioDe(auth->state()));

        AppTheme::light().apply(*qApp);
        _app = std::make_unique<MainApp>(*_container);
        _app->resize(1280, 800);
        _app->navigator()->push(new HomeScreen(*_container));
        _app->show();
        QVERIFY(QTest::qWaitForWindowExposed(_app.get()));
        auto sync = _container->read(syncControllerProvider);
        // The first synchronisation has to end before the visits, so that its own work does not
        // move the counts.
        QTRY_COMPARE_WITH_TIMEOUT(sync->state().estado, SyncEstado::sincronizado, 20000);
        // Created last, but before any visit: asentar() and ronda() both read it.
        _vivos = std::make_unique<ObjetosVivos>();
    }

    void cleanupTestCase()
    {
        // The window goes first, with its deferred deletions, and the counter after it. reset()
        // does nothing on a pointer that was never filled.
        _app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        _vivos.reset();
    }

    void cadaRondaVuelveAlMismoConteo()
    {
        // The first round builds what lives for the whole run.
        ronda();
        // The second round is the baseline: compared with the first, everything built once for the
        // whole run would look like a leak.
        const Cuenta antes = ronda();
        const Cuenta despues = ronda();
        // Checked before the counts, because a screen that did not settle or did not close makes
        // them meaningless.
        QVERIFY2(_fallas.isEmpty(), qPrintable(_fallas.join(u'\n')));
        // No tolerance here: a single QObject left behind by a single page is enough to fail.
        QCOMPARE(despues.objetos, antes.objetos);
        // Negative when the heap has shrunk, which passes. The limit is 120 * 1024 = 122880 bytes,
        // well above the usual movement and well below the old leak.
        const qint64 crecio = despues.memoria - antes.memoria;
        QVERIFY2(crecio < kMemoriaPorRonda, qPrintable(u"%1 bytes más tras una ronda"_s.arg(crecio)));
    }
};

QTEST_MAIN(TstVisitasSinFugas)
#include "tst_visitas_sin_fugas.moc"
