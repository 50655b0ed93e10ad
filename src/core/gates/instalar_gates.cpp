#include "core/gates/instalar_gates.h"

#include "app/main_app.h"
#include "app/navigator.h"
#include "app/snack_bar.h"
#include "core/app_settings.h"

#include <QLayout>

Gates instalarGates(MainApp& app, ProviderContainer& container, OpcionesActualizacion actualizacion,
                    OpcionesContrato contrato)
{
    Navigator* navigator = app.navigator();
    QLayout* layout = app.layout();
    Gates gates;
    // Built inside the window from the start: their blocking layer belongs to it.
    gates.contrato = new ContratoGate(container, nullptr, contrato, &app);
    gates.actualizacion = new ActualizacionGate(container, gates.contrato, AppSettings::buildNumber, std::move(actualizacion), &app);
    // The gate takes the navigator's place in the window, then wraps it.
    if (layout)
        delete layout->replaceWidget(navigator, gates.actualizacion);
    else
        gates.actualizacion->setParent(&app);
    gates.contrato->layout()->addWidget(navigator);
    gates.actualizacion->show();
    navigator->show();
    // The snack bar stays above the routes.
    app.snackBar()->raise();
    return gates;
}
