#include "app/ultima_ruta.h"

#include "app/main_app.h"
#include "providers/auth_providers.h"
#include "screens/home/home_screen.h"

QWidget* rutaEnLugarDeLaUltima(MainApp& app, const QWidget* ultima)
{
    ProviderContainer& container = app.container();
    // Read only when it exists: building it here would start a session of its own.
    if (qobject_cast<const HomeScreen*>(ultima) || !container.isAlive(authControllerProvider) ||
        !usuarioDe(container.read(authControllerProvider)->state()))
        return nullptr;
    return new HomeScreen(container);
}
