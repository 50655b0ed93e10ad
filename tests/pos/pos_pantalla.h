/*
 * Puts a test in front of a working sale screen: it scripts the server's answers, signs a user in,
 * then opens the window and pushes the screen onto its navigator. Tests fill the cart through the
 * same container the screen reads, press real buttons or keys, and check the widgets, the dialogs
 * and the recorded requests. No answer for a posted sale is set here, so a test sets one before it
 * charges.
 */
#pragma once

// The counter screen in a main window over the fake API and a real database, signed in as the
// user a test asks for; the register and the notices answer, the sale is the test's.

#include "app/main_app.h"
#include "app/navigator.h"
#include "app/snack_bar.h"
#include "core/navigation/app_section.h"
#include "core/theme/app_theme.h"
#include "providers/cart_providers.h"
#include "screens/ventas/pos_screen.h"
#include "screens/ventas/widgets/efectivo_pago_dialog.h"
#include "screens/ventas/widgets/venta_resultado_dialog.h"
#include "providers/mercado_pago_providers.h"
#include "support/temporizador_manual.h"
#include "ui/ui_sesion.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>

using namespace Qt::StringLiterals;

// Prices are in centavos: 1500 shows as 15 pesos, and a test pays it by typing "15".
inline ArticuloModel articuloDePrueba(const char* id, qint64 precio)
{
    ArticuloModel a;
    a.id = QString::fromLatin1(id);
    a.descripcion = u"Artículo "_s + a.id;
    a.precioVenta = precio;
    a.precioVigente = precio;
    return a;
}

inline Json ventaRegistrada(const char* id, qint64 total, Json extra = Json::object())
{
    Json v{{"id", id}, {"numero", 41}, {"total", total}, {"forma_pago", "efectivo"}, {"tipo_comprobante", "X"}};
    // Members of `extra` replace the defaults of the same name: {"numero", 42} turns sale 41 into
    // 42.
    v.update(extra);
    return v;
}

struct PosPantalla {
    // Members are destroyed in reverse order, so the window goes while the container it was built
    // on still exists. Keep the session first.
    UiSesion s;
    std::shared_ptr<TemporizadorManual> reloj = std::make_shared<TemporizadorManual>();
    std::unique_ptr<MainApp> app;
    // Turns null once the screen is destroyed. A test that opens another counter must assign it
    // here before using the helpers below, which don't check it.
    QPointer<PosScreen> pantalla;

    // `tenant` members join the signed-in user's business (its fiscal printer).
    explicit PosPantalla(QSize tamano = {1280, 800}, const QStringList& permisos = {u"ingresar_ventas"_s},
                         Json tenant = Json::object(), Json arca = Json{{"activo", false}},
                         FakeAnswer mercadoPago = FakeAnswer::json(Json{{"connected", false}}))
    {
        AppTheme::light().apply(*qApp);
        // Overridden before the sign-in and the window, so that what they create finds the manual
        // clock; time then moves only when a test advances `reloj`.
        s.container.overrideWithValue(temporizadorProvider, std::shared_ptr<Temporizador>(reloj));
        s.server.on("GET", u"/tenant/mercadopago/status"_s, mercadoPago);
        s.server.on("GET", u"/caja/actual"_s, FakeAnswer::json(404, Json{{"message", "Sin caja"}}));
        s.server.on("GET", u"/notificaciones"_s, FakeAnswer::json(Json{{"data", Json::array()}, {"total", 0}}));
        s.server.on("GET", u"/arca/estado"_s, FakeAnswer::json(arca));
        Json user = UiSesion::usuario({u"empleado"_s}, permisos);
        user["tenant"].update(tenant);
        if (!s.ingresarComo(user))
            qFatal("no se pudo ingresar");
        app = std::make_unique<MainApp>(s.container);
        app->resize(tamano);
        app->show();
        pantalla = qobject_cast<PosScreen*>(appSectionEntry(AppSection::nuevaVenta).builder(s.container));
        if (!pantalla)
            qFatal("la sección no abre la pantalla de venta");
        app->navigator()->push(pantalla);
    }
    ~PosPantalla() { carrito()->vaciar(); }

    FakeApiServer& server() { return s.server; }
    std::shared_ptr<CartNotifier> carrito() { return s.container.read(cartProvider); }
    std::shared_ptr<VentaController> venta() { return s.container.read(ventaControllerProvider); }
    void agregar(const char* id, qint64 precio, int veces = 1)
    {
        // Units of one id join a single line: two of "a1" at 1500 leave one line and a total of
        // 3000.
        for (int i = 0; i < veces; ++i)
            carrito()->agregar(articuloDePrueba(id, precio));
    }
    template <class T>
    T* hijo(const char* nombre) const
    {
        return pantalla->findChild<T*>(QString::fromLatin1(nombre));
    }
    bool visible(const char* nombre) const
    {
        auto* w = hijo<QWidget>(nombre);
        return w && w->isVisibleTo(app.get());
    }
    QAbstractButton* cobrar() const { return hijo<QAbstractButton>("cobrarButton"); }
    // The visible dialog of this kind, or null.
    template <class T>
    T* dialogo() const
    {
        const auto todos = app->findChildren<T*>();
        for (T* d : todos)
            if (d->isVisible())
                return d;
        return nullptr;
    }
    // Empty while the bar is hidden, even if it still holds an earlier message.
    QString snack() const { return app->snackBar()->isVisible() ? app->snackBar()->text() : QString(); }
    QList<RecordedRequest> ventasEnviadas() const { return s.server.requestsTo("POST", u"/ventas"_s); }
    // F12 where a cashier presses it: on the screen's body.
    void teclaCobrar() { QTest::keyClick(pantalla->findChild<QWidget*>(u"posCuerpo"_s), Qt::Key_F12); }
};
