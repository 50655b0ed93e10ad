/*
 * Starts the whole main window with a signed-in user, so cash screens run with their real
 * navigator, snack bar and controller. The constructor replaces the providers, sets the default
 * answers, signs in and only then creates the window; a test then changes answers through
 * server(), pushes a screen and looks for widgets by object name. Screen lookups cover the top
 * screen, while dialogs are searched in the whole window.
 */
#pragma once

// The cash screens in a main window over the fake API, signed in as the user a test asks for;
// the register's first reading retries without waiting.

#include "app/main_app.h"
#include "app/navigator.h"
#include "app/snack_bar.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_text_field.h"
#include "providers/caja_providers.h"
#include "providers/sync_providers.h"
#include "support/siempre_conectado.h"
#include "ui/ui_sesion.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

// Keys in extra replace those of the base at the top level only: passing a resumen replaces the
// entire summary, so it must bring all the totals the test needs.
inline Json cajaAbiertaJson(const char* id = "srv-1", Json extra = Json::object())
{
    Json c{{"id", id}, {"monto_inicial", 500000}, {"monto_final_declarado", nullptr},
           {"monto_final_calculado", nullptr}, {"diferencia", nullptr}, {"estado", "abierta"},
           {"cerrada_at", nullptr}, {"usuario", {{"name", "Ana"}}}, {"nombre_dispositivo", "Caja 2"},
           {"resumen", {{"monto_inicial", 500000}, {"ventas", 120000}, {"ingresos", 1000}, {"retiros", 2000},
                        {"total_efectivo", 619000}, {"total_tarjeta", 35050}, {"total_transferencia", 8000},
                        {"total_mercado_pago", 0}, {"total_cuenta_corriente", 2500}}}};
    c.update(extra);
    return c;
}

inline FakeAnswer sinCajaAbierta()
{
    return FakeAnswer::json(404, {{"message", "No hay una caja abierta en este dispositivo."}});
}

struct CajaPantalla {
    // Declared before app, so the window is destroyed first, while the container and server it
    // uses still exist.
    UiSesion s;
    std::unique_ptr<MainApp> app;

    explicit CajaPantalla(const QStringList& roles = {u"admin_comercio"_s},
                          const QStringList& permisos = {u"abrir_caja"_s, u"actualizar_caja"_s}, QSize tamano = {1280, 800})
    {
        AppTheme::light().apply(*qApp);
        s.container.overrideWithValue(connectivityServiceProvider, std::shared_ptr<ConnectivityService>(std::make_shared<SiempreConectado>()));
        s.container.overrideWith(cajaControllerProvider, [](Ref& ref) {
            return std::make_shared<CajaController>(ref.container(), [](std::chrono::milliseconds) {
                return std::chrono::milliseconds(0);
            });
        });
        // By default there is no open register. It is set before signing in and creating the
        // window, so an early reading already finds an answer; a test that wants an open one
        // registers cajaAbiertaJson later.
        s.server.on("GET", u"/caja/actual"_s, sinCajaAbierta());
        // A constructor has no result to report a failed sign-in, and going on would make every
        // later check misleading, so the run stops here.
        if (!s.ingresarComo(UiSesion::usuario(roles, permisos)))
            qFatal("no se pudo ingresar");
        app = std::make_unique<MainApp>(s.container);
        app->resize(tamano);
        app->show();
    }

    FakeApiServer& server() { return s.server; }
    Navigator* nav() const { return app->navigator(); }
    void push(QWidget* pantalla) { app->navigator()->push(pantalla); }
    QWidget* arriba() const { return app->navigator()->top(); }

    template <class T>
    T* hijo(const char* nombre) const
    {
        return arriba()->findChild<T*>(QString::fromLatin1(nombre));
    }
    // Shown on screen (its window and every parent visible).
    bool visible(const char* nombre) const
    {
        auto* w = hijo<QWidget>(nombre);
        return w && w->isVisibleTo(app.get());
    }
    // A missing label gives the same empty text as a blank one; use visible or hijo when the
    // difference matters.
    QString texto(const char* nombre) const
    {
        auto* l = hijo<QLabel>(nombre);
        return l ? l->text() : QString();
    }
    template <class T>
    T* dialogo() const
    {
        // Dialogs already hidden but not yet destroyed are still among the children, so only a
        // visible one is returned, or null if there is none.
        const auto todos = app->findChildren<T*>();
        for (T* d : todos)
            if (d->isVisible())
                return d;
        return nullptr;
    }
    // Empty while the bar is hidden, so an old message is not taken for a new one.
    QString snack() const { return app->snackBar()->isVisible() ? app->snackBar()->text() : QString(); }
    std::shared_ptr<CajaController> controller() { return s.container.read(cajaControllerProvider); }
    // The signed-in user becomes another one, as a refresh of the session would bring.
    void pasaASer(const QStringList& roles, const QStringList& permisos = {})
    {
        s.server.on("GET", u"/me"_s, FakeAnswer::json(UiSesion::usuario(roles, permisos)));
        // The new answer for /me has effect only when it is read, so the refresh is awaited here
        // and the caller can check the screen afterwards.
        await(s.controller()->refrescarUsuario());
    }
};

inline void escribirEn(QWidget* dialogo, const char* campo, const QString& texto)
{
    auto* f = dialogo->findChild<AppTextField*>(QString::fromLatin1(campo));
    // On failure QVERIFY returns from this helper only and the calling test goes on, although it
    // is already marked as failed.
    QVERIFY(f);
    f->lineEdit()->clear();
    QTest::keyClicks(f->lineEdit(), texto);
}
