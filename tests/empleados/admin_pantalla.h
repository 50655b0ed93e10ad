#pragma once

// The administration screens (employees, profile) in a main window over the fake API, signed in
// as the user a test asks for.

#include "app/main_app.h"
#include "app/navigator.h"
#include "app/snack_bar.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_text_field.h"
#include "ui/ui_sesion.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

struct AdminPantalla {
    UiSesion s;
    std::unique_ptr<MainApp> app;

    explicit AdminPantalla(const Json& usuario = UiSesion::usuario({u"admin_comercio"_s}, {}), QSize tamano = {1280, 800})
    {
        AppTheme::light().apply(*qApp);
        if (!s.ingresarComo(usuario))
            qFatal("no se pudo ingresar");
        app = std::make_unique<MainApp>(s.container);
        app->resize(tamano);
        app->show();
    }
    ~AdminPantalla()
    {
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    FakeApiServer& server() { return s.server; }
    void push(QWidget* pantalla) { app->navigator()->push(pantalla); }
    QWidget* arriba() const { return app->navigator()->top(); }

    template <class T = QWidget>
    T* hijo(const char* nombre) const
    {
        return arriba() ? arriba()->findChild<T*>(QString::fromLatin1(nombre)) : nullptr;
    }
    bool visible(const char* nombre) const
    {
        auto* w = hijo<QWidget>(nombre);
        return w && w->isVisibleTo(app.get());
    }
    QString texto(const char* nombre) const
    {
        auto* l = hijo<QLabel>(nombre);
        return l ? l->text() : QString();
    }
    void escribir(const char* campo, const QString& texto)
    {
        auto* f = hijo<AppTextField>(campo);
        QVERIFY(f);
        f->lineEdit()->clear();
        // The test keyboard types ASCII only; other letters are inserted as an input method would.
        bool ascii = true;
        for (QChar c : texto)
            ascii = ascii && c.unicode() < 128;
        if (ascii)
            QTest::keyClicks(f->lineEdit(), texto);
        else
            f->lineEdit()->insert(texto);
    }
    // The visible dialog of that name, wherever the window put it.
    QDialog* dialogo(const char* nombre) const
    {
        for (QDialog* d : app->findChildren<QDialog*>(QString::fromLatin1(nombre)))
            if (d->isVisible())
                return d;
        return nullptr;
    }
    QString snack() const { return app->snackBar()->isVisible() ? app->snackBar()->text() : QString(); }
    // The signed-in user becomes another one, as a refresh of the session would bring.
    void pasaASer(const Json& usuario)
    {
        s.server.on("GET", u"/me"_s, FakeAnswer::json(usuario));
        await(s.controller()->refrescarUsuario());
    }
};

inline Json usuarioCon(const QStringList& roles, const QStringList& permisos = {}, const Json& cambios = Json::object())
{
    Json u = UiSesion::usuario(roles, permisos);
    u.update(cambios);
    return u;
}
