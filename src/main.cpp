#include "app/instancia_unica.h"
#include "app/main_app.h"
#include "app/traducciones_de_qt.h"
#include "core/state/provider.h"

#include <QApplication>
#include <QCoroTask>
#include <QStandardPaths>

#include <cstdio>
#include <memory>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ordavio"));
    QApplication::setOrganizationName(QStringLiteral("Ordavio"));
    instalarTraduccionesDeQt(app);
    // One run per profile: a second launch brings this one's window forward and opens nothing.
    InstanciaUnica instancia(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    if (!instancia.tomar())
        return instancia.cederElPaso();
    // Every provider of the run lives in this one container.
    ProviderContainer container;
    const Arranque::Resultado arranque = QCoro::waitFor(Arranque::arrancar(container));
    if (!arranque.app) {
        std::fprintf(stderr, "%s\n", arranque.error.toLocal8Bit().constData());
        return 1;
    }
    const std::unique_ptr<MainApp> window(arranque.app);
    instancia.setVentana(window.get());
    return app.exec();
}
