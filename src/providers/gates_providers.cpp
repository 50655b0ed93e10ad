/*
 * Builds the update check from the shared client's settings and the URL opener; the client itself
 * is not handed over.
 */
#include "providers/gates_providers.h"

#include "providers/auth_providers.h"
#include "providers/core_providers.h"

const Provider<ActualizacionService> actualizacionServiceProvider(
    "actualizacionServiceProvider",
    [](Ref& ref) {
        return std::make_shared<ActualizacionService>(ref.watch(apiClientProvider)->settings(), ref.watch(urlOpenerProvider));
    },
    {.lifetime = Lifetime::app});
