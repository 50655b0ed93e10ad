#pragma once

#include "core/state/provider.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <optional>

class Navigator;
class SnackBar;

// The main window: the route stack, the overlays above it (gates) and the snack bar on top.
class MainApp : public QWidget {
    Q_OBJECT
public:
    // An empty route stack (the frame alone).
    explicit MainApp(ProviderContainer& container, QWidget* parent = nullptr);

    // The application's root as start-up runs it: the light theme and the locale on the whole
    // application, the update and contract gates around the routes, the splash as the first route.
    static MainApp* crearRaiz(ProviderContainer& container);
    // The main window that holds `w`, or null outside one.
    static MainApp* of(const QWidget* w);

    Navigator* navigator() const { return _navigator; }
    SnackBar* snackBar() const { return _snackBar; }
    ProviderContainer& container() const { return _container; }

    // A widget that covers the whole window above the routes (and above earlier overlays).
    void addOverlay(QWidget* overlay);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Closing loses a card charged for a sale not registered yet: asked first.
    void closeEvent(QCloseEvent* event) override;

private:
    ProviderContainer& _container;
    Navigator* _navigator;
    SnackBar* _snackBar;
    QList<QWidget*> _overlays;
    ProviderSubscription _retomadas;
    // The cashier chose to close anyway.
    bool _cierreConfirmado = false;
};

// Start-up, after the application object exists.
namespace Arranque {

// The environment asset shipped with the application (compiled in from assets/.env).
inline const QString kEntorno = QStringLiteral(":/.env");
// Overrides the loopback listener's port (tests and parallel runs; the API sends the browser to 8888).
inline constexpr const char* kVariablePuerto = "ORDAVIO_LOOPBACK_PORT";

// Why start-up cannot go on with this environment asset; none when it exists and is not empty.
std::optional<QString> verificarEntorno(const QString& path = kEntorno);
// The listener's port: the environment variable when it holds a valid port, else 8888.
quint16 puertoDelListener();

struct Resultado {
    MainApp* app = nullptr; // the shown root window, owned by the caller; null when start-up stopped
    QString error;          // why it stopped
};
// The environment asset, then the loopback listener (its failures are swallowed), then the root
// window on `container`. Never throws.
QCoro::Task<Resultado> arrancar(ProviderContainer& container, QString entorno = kEntorno);

} // namespace Arranque
