/*
 * Builds the main window and carries the application through start-up. `arrancar` checks the
 * environment asset, starts the loopback listener and only then has `crearRaiz` make the window,
 * so a failure in the earlier steps leaves a text and no window. The navigator fills the layout,
 * while the overlays and the snack bar float above it and are sized and stacked by hand whenever
 * the window is resized or an overlay is added. Closing goes through a confirmation that may call
 * `close()` again later.
 */
#include "app/main_app.h"

#include "app/navigator.h"
#include "app/snack_bar.h"
#include "core/gates/instalar_gates.h"
#include "core/state/provider.h"
#include "core/theme/app_theme.h"
#include "providers/auth_providers.h"
#include "providers/cart_providers.h"
#include "screens/splash/splash_screen.h"
#include "screens/ventas/widgets/salida_con_cobro.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcArranque, "ordavio.arranque")

MainApp::MainApp(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container), _navigator(new Navigator(this)), _snackBar(nullptr)
{
    setWindowTitle(QStringLiteral("Ordavio"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_navigator);
    _snackBar = new SnackBar(this);
    resize(1280, 800);
    // Sales an earlier session left stored go to the queue when the database opens: said once.
    const auto avisar = [this] {
        if (_container.read(ventasRetomadasProvider)->tomar() > 0)
            _snackBar->showMessage(QStringLiteral("Se envía una venta que quedó pendiente."));
    };
    _retomadas = container.listen(ventasRetomadasProvider, this, avisar);
    // Called directly as well, so that a count already there when the window is built is announced
    // without waiting for a change.
    avisar();
}

MainApp* MainApp::crearRaiz(ProviderContainer& container)
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        AppTheme::light().apply(*app);
    // Reaches only the QLocale objects default-constructed from here on, so it comes before the
    // window and its first screen. Under it 1234.5 is written "1,234.5".
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    auto* root = new MainApp(container);
    root->setMinimumSize(360, 560);
    // The gates lie above every route and dialog, and watch the session before the splash does.
    instalarGates(*root, container);
    root->navigator()->push(new SplashScreen(container));
    return root;
}

MainApp* MainApp::of(const QWidget* w)
{
    // The walk starts at `w` itself, so the main window finds itself; a null `w` skips the loop
    // and gives null.
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (auto* m = qobject_cast<const MainApp*>(p))
            return const_cast<MainApp*>(m);
    return nullptr;
}

void MainApp::addOverlay(QWidget* overlay)
{
    overlay->setParent(this);
    overlay->setGeometry(rect());
    _overlays.append(overlay);
    // `setParent` hides the widget it moves, so it has to be shown again.
    overlay->show();
    overlay->raise();
    // The overlay has just gone above its siblings, the snack bar included; raising the snack bar
    // last keeps messages readable over a gate.
    _snackBar->raise();
}

void MainApp::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (QWidget* o : _overlays)
        if (o)
            o->setGeometry(rect());
    // Its height follows from its width through word wrap, so it is measured again, not just
    // moved.
    _snackBar->place();
}

void MainApp::closeEvent(QCloseEvent* event)
{
    QPointer<MainApp> self(this);
    const auto cerrar = [self] {
        if (!self)
            return;
        // Set before `close()`, which delivers a new close event: that one finds the flag and goes
        // through without asking again.
        self->_cierreConfirmado = true;
        self->close();
    };
    // A false answer keeps the window open; `cerrar` closes it later if the user confirms. It
    // holds a QPointer because the window may be gone by then.
    if (_cierreConfirmado || confirmarCierreConCobro(_container, this, cerrar))
        QWidget::closeEvent(event);
    else
        event->ignore();
}

namespace Arranque {

std::optional<QString> verificarEntorno(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return QStringLiteral("No se encontró el archivo de entorno \"%1\" de la aplicación. Reinstalá Ordavio.").arg(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("No se pudo leer el archivo de entorno \"%1\": %2.").arg(path, file.errorString());
    // Any content counts, blanks included: no value is read from it.
    if (file.readAll().isEmpty())
        return QStringLiteral("El archivo de entorno \"%1\" de la aplicación está vacío. Reinstalá Ordavio.").arg(path);
    return std::nullopt;
}

quint16 puertoDelListener()
{
    const QByteArray value = qgetenv(kVariablePuerto);
    if (value.isEmpty())
        return DeepLinkService::kPuerto;
    bool ok = false;
    const uint port = value.toUInt(&ok);
    // The range is checked before narrowing to 16 bits: 70000 would otherwise turn into port 4464.
    // Text and negative numbers already fail in `toUInt`.
    if (!ok || port > 65535) {
        qCWarning(lcArranque) << kVariablePuerto << "no es un puerto válido; uso" << DeepLinkService::kPuerto;
        return DeepLinkService::kPuerto;
    }
    return quint16(port);
}

QCoro::Task<Resultado> arrancar(ProviderContainer& container, QString entorno)
{
    Resultado resultado;
    try {
        if (auto error = verificarEntorno(entorno)) {
            resultado.error = *error;
            co_return resultado;
        }
        const quint16 port = puertoDelListener();
        // The override has to precede the read below, which creates the service. A service that is
        // already alive keeps the port it was made with.
        if (port != DeepLinkService::kPuerto && !container.isAlive(deepLinkServiceProvider))
            container.overrideWith(deepLinkServiceProvider,
                                   Provider<DeepLinkService>::Builder([port](Ref&) { return std::make_shared<DeepLinkService>(port); }));
        co_await container.read(deepLinkServiceProvider)->initialize();
        resultado.app = MainApp::crearRaiz(container);
        resultado.app->show();
        // One line for whoever started the process (scripts, the end-to-end test): the window is up.
        qCInfo(lcArranque) << "Ordavio iniciado.";
    } catch (const std::exception& e) {
        resultado.error = QStringLiteral("No se pudo iniciar Ordavio: %1").arg(QString::fromUtf8(e.what()));
    } catch (...) {
        resultado.error = QStringLiteral("No se pudo iniciar Ordavio.");
    }
    co_return resultado;
}

} // namespace Arranque
