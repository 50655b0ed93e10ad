/*
 * Sets up what a dashboard test stands on: JSON answers, a session container with its clock,
 * connectivity and register providers replaced, and a window that shows one pushed screen. The
 * order matters: the constructor installs overrides and default answers, ingresar signs in, and
 * abrir creates the window that arriba and hijo dereference. The container and the fake server in
 * s are shared by widgets and assertions, so setting a path's answer again changes what the next
 * request for it gets.
 */
#pragma once

// The dashboard's pieces in a main window over the fake API, signed in as the user a test asks
// for: the register, the statistics and the notices answer what the test sets; timers are manual.

#include "app/main_app.h"
#include "app/navigator.h"
#include "controllers/caja_controller.h"
#include "core/theme/app_theme.h"
#include "providers/caja_providers.h"
#include "providers/mercado_pago_providers.h"
#include "providers/notificaciones_providers.h"
#include "providers/sync_providers.h"
#include "support/captura.h"
#include "support/temporizador_manual.h"
#include "ui/ui_sesion.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>

using namespace Qt::StringLiterals;

// Reachability without the platform: always connected.
class RedDeHome : public ConnectivityService {
public:
    RedDeHome() : ConnectivityService(SinPlataforma{}, nullptr) {}
    QCoro::Task<bool> tieneConexion() override { co_return true; }
};

inline Json aviso(const char* tipo, const char* nivel, qint64 cantidad, const char* titulo = "Aviso")
{
    Json a{{"tipo", tipo}, {"titulo", titulo}, {"detalle", "Detalle del aviso"}, {"cantidad", cantidad}};
    // A null nivel leaves the key out instead of sending a JSON null, which lets a row cover a
    // notice without a level.
    if (nivel)
        a["nivel"] = nivel;
    return a;
}

inline Json avisos(qint64 total, Json data)
{
    return Json{{"total", total}, {"data", std::move(data)}};
}

// Amounts are in cents: 150050 is shown as "$ 1.500,50". The total is not derived from medios, so
// the caller has to pass figures that agree.
inline Json periodo(qint64 total, qint64 cantidad, Json medios = Json::object())
{
    Json p{{"total", total},     {"cantidad", cantidad},       {"efectivo", 0},
           {"tarjeta", 0},       {"cuenta_corriente", 0},      {"transferencia", 0},
           {"mercado_pago_directo", 0}, {"mercado_pago", 0}, {"mercado_pago_sin_registrar", 0}};
    p.update(medios);
    return p;
}

inline Json estadisticas(Json hoy)
{
    // Only today's figures vary; the other periods stay at zero, so reading the wrong one would
    // show.
    return Json{{"hoy", hoy}, {"semana", periodo(0, 0)}, {"mes", periodo(0, 0)}, {"anio", periodo(0, 0)}};
}

struct HomePantalla {
    UiSesion s;
    std::shared_ptr<TemporizadorManual> reloj = std::make_shared<TemporizadorManual>();
    std::unique_ptr<MainApp> app;

    explicit HomePantalla(Json notificaciones = avisos(0, Json::array()))
    {
        AppTheme::light().apply(*qApp);
        s.container.overrideWithValue(temporizadorProvider, std::shared_ptr<Temporizador>(reloj));
        s.container.overrideWithValue(connectivityServiceProvider, std::shared_ptr<ConnectivityService>(std::make_shared<RedDeHome>()));
        // No real waits between retries of the register's first read.
        s.container.overrideWith(cajaControllerProvider, [](Ref& ref) {
            return std::make_shared<CajaController>(ref.container(), [](std::chrono::milliseconds) { return std::chrono::milliseconds(0); });
        });
        s.server.on("GET", u"/sync/pull"_s,
                    FakeAnswer::json(Json{{"server_time", "2026-03-02T12:00:00Z"}, {"changes", Json::object()}}));
        // A 404 here means that no register is open, not a failure: the dashboard answers it with
        // "Caja cerrada".
        s.server.on("GET", u"/caja/actual"_s, FakeAnswer::json(404, Json{{"message", "Sin caja"}}));
        s.server.on("GET", u"/notificaciones"_s, FakeAnswer::json(notificaciones));
        s.server.on("GET", u"/ventas/estadisticas"_s, FakeAnswer::json(estadisticas(periodo(0, 0))));
    }
    ~HomePantalla()
    {
        // The window goes while the container its screens use is still alive; widgets left to
        // deleteLater are then deleted before the members are destroyed.
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    bool ingresar(const QStringList& roles, const QStringList& permisos, Json extra = Json::object())
    {
        Json user = UiSesion::usuario(roles, permisos);
        user.update(extra);
        return s.ingresarComo(user);
    }

    bool abrir(QWidget* pantalla, QSize tamano = {1280, 800})
    {
        // A second call replaces the window and destroys the previous one, so pointers into its
        // screens are no longer valid.
        app = std::make_unique<MainApp>(s.container);
        app->resize(tamano);
        app->navigator()->push(pantalla);
        app->show();
        return QTest::qWaitForWindowExposed(app.get());
    }

    FakeApiServer& server() { return s.server; }
    QWidget* arriba() const { return app->navigator()->top(); }
    template <class T>
    T* hijo(const char* nombre) const
    {
        // Gives null when the top screen has no such child, which tests use to assert that
        // something is not shown.
        return arriba()->findChild<T*>(QString::fromLatin1(nombre));
    }
    int pedidosDeAvisos() const { return s.server.count("GET", u"/notificaciones"_s); }
};
