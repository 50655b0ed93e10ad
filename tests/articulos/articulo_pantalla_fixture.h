#pragma once

// The article form and detail in a main window, signed in over the fake API.

#include "ui/ui_sesion.h"

#include "app/main_app.h"
#include "app/navigator.h"
#include "app/snack_bar.h"
#include "core/theme/app_theme.h"

#include <QApplication>
#include <QCoreApplication>
#include <memory>

struct PantallaArticulo : UiSesion {
    std::unique_ptr<MainApp> app;

    // Signed in as a user with these permissions; false when the sign-in failed.
    bool ingresar(const QStringList& permisos = {QStringLiteral("modificar_articulos")})
    {
        AppTheme::light().apply(*qApp);
        return ingresarComo(usuario({}, permisos));
    }
    ~PantallaArticulo()
    {
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Shows `screen` as the only route of a new main window of this size.
    template <class W>
    W* abrir(W* screen, QSize tamano = {1280, 800})
    {
        app = std::make_unique<MainApp>(container);
        app->resize(tamano);
        app->navigator()->push(screen);
        app->show();
        return QTest::qWaitForWindowExposed(app.get()) ? screen : nullptr;
    }
    Navigator* nav() const { return app->navigator(); }
    QString snack() const { return app->snackBar()->isVisible() ? app->snackBar()->text() : QString(); }
    template <class W>
    W* hijo(const QString& nombre) const
    {
        return nav()->top() ? nav()->top()->findChild<W*>(nombre) : nullptr;
    }
};

// An article as the API answers it.
inline Json articuloJson(const char* id, const char* descripcion)
{
    return Json{{"id", id},
                {"descripcion", descripcion},
                {"codigo_barras", "7790000000017"},
                {"marca", "Campo Verde"},
                {"rubro", "Almacén"},
                {"precio_costo", 270000},
                {"precio_venta", 450000},
                {"stock_actual", 24},
                {"stock_minimo", 5}};
}
