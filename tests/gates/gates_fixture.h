/*
 * Opens a main window whose gates can cover it with a blocking layer, and lets a test see what
 * that layer shows and whether input still gets past it. The constructor prepares the session's
 * overrides and answers; abrir() then builds the window, installs the gates and pushes a route
 * that counts clicks and shortcuts. The accessors use that window, so they are valid only after
 * abrir(). Tests drive the gates by moving the clock, by simulating a return to the foreground and
 * by waiting for version checks to end.
 */
#pragma once

#include "app/main_app.h"
#include "app/navigator.h"
#include "app/snack_bar.h"
#include "controllers/auth_controller.h"
#include "core/gates/capa_bloqueante.h"
#include "core/gates/instalar_gates.h"
#include "providers/auth_providers.h"
#include "providers/core_providers.h"
#include "providers/offline_providers.h"

#include "support/captura.h"
#include "support/recording_url_opener.h"
#include "ui/ui_sesion.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>
#include <QGuiApplication>

// The real session over the fake API, the main window with both gates installed, a clock the
// test moves by hand and short timers.
struct GatesFixture : UiSesion {
    // Shared with the container through the override, so the test can inspect the same object that
    // the application uses.
    std::shared_ptr<RecordingUrlOpener> opener = std::make_shared<RecordingUrlOpener>();
    std::unique_ptr<MainApp> app;
    Gates gates;
    QDateTime ahora = QDateTime(QDate(2026, 3, 2), QTime(10, 0));

    explicit GatesFixture(Json version = Json{{"version", "1.0.3"}, {"ultima_build", 3}, {"url_descarga", "https://ordavio.com.ar/descargar"}})
    {
        // Both the override and the version answer must be in place before abrir(), because the
        // update gate asks for the version as soon as it is installed.
        container.overrideWithValue(urlOpenerProvider, std::shared_ptr<UrlOpener>(opener));
        server.on("GET", "/app-version", FakeAnswer::json(version));
    }
    ~GatesFixture()
    {
        // The window goes first, while the container it was built with still exists; then the
        // objects left to deleteLater() are destroyed, since no event loop may run afterwards to
        // do it.
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The window and its gates; the update gate checks at once.
    void abrir(OpcionesContrato contrato = {}, std::chrono::milliseconds periodo = std::chrono::hours(6))
    {
        app = std::make_unique<MainApp>(container);
        app->resize(1280, 800);
        OpcionesActualizacion opciones;
        // The clock reads the member at each call, so assigning a new time to it is enough to move
        // the gate's time forward.
        opciones.reloj = [this] { return ahora; };
        opciones.periodo = periodo;
        gates = instalarGates(*app, container, opciones, contrato);
        app->navigator()->push(ruta());
        app->show();
        QVERIFY(QTest::qWaitForWindowExposed(app.get()));
    }

    // A route with a button and an application-wide shortcut, to see whether input reaches it.
    QWidget* ruta()
    {
        auto* route = new QWidget;
        route->setObjectName(QStringLiteral("ruta"));
        auto* button = new QPushButton(QStringLiteral("Vender"), route);
        button->setObjectName(QStringLiteral("rutaBoton"));
        QObject::connect(button, &QPushButton::clicked, route, [this] { ++clicsEnRuta; });
        auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+K")), route);
        // An application-wide shortcut fires wherever the focus is, so covering the route with a
        // widget would not stop it by itself.
        shortcut->setContext(Qt::ApplicationShortcut);
        QObject::connect(shortcut, &QShortcut::activated, route, [this] { ++atajosEnRuta; });
        return route;
    }
    int clicsEnRuta = 0;
    int atajosEnRuta = 0;

    ActualizacionGate* actualizacion() const { return gates.actualizacion; }
    ContratoGate* contrato() const { return gates.contrato; }
    CapaBloqueante* capa() const { return app->findChild<CapaBloqueante*>(); }
    // Requires the layer to exist, to be in its blocking state and to be visible on screen.
    bool bloqueando() const { return capa() && capa()->bloqueando() && capa()->isVisible(); }
    QWidget* paginaArriba() const { return capa() ? capa()->paginaActual() : nullptr; }
    QString avisoDeCapa() const
    {
        // The layer has its own snack bar, apart from the window's, which aviso() reads.
        return capa() && capa()->snackBar()->isVisible() ? capa()->snackBar()->text() : QString();
    }
    QString aviso() const { return app->snackBar()->isVisible() ? app->snackBar()->text() : QString(); }

    // The application left and came back to the foreground, as the platform reports it.
    static void volverAlFrente()
    {
        // Inactive comes first so that Active is a real return. Only the signal is emitted; the
        // state that Qt itself reports does not change.
        emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    }

    // Waits until this many checks went out and none is running.
    bool consultaTerminada(int cuantas)
    {
        // The count is the total since the fixture was built, not an increase. It can rise before
        // the answer has been handled, hence the second condition.
        return QTest::qWaitFor([&] { return server.count("GET", "/app-version") >= cuantas && !actualizacion()->ocupado(); }, 5000);
    }

    // Without a contract the field is an explicit null, not an absent key.
    static Json usuario(bool admin, std::optional<QString> contrato)
    {
        return Json{{"id", "u1"},
                    {"name", "Ana Pérez"},
                    {"email", "ana@ejemplo.com"},
                    {"roles", Json::array({admin ? Json{{"slug", "admin_comercio"}, {"name", "Administrador"}}
                                                 : Json{{"slug", "empleado"}, {"name", "Empleado"}}})},
                    {"permissions", Json::array()},
                    {"contrato_pendiente", contrato ? Json(contrato->toStdString()) : Json()},
                    {"tenant", Json{{"nombre_comercio", "Almacén La Esquina"}}}};
    }

};
