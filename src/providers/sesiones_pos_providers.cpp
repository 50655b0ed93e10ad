/*
 * Supplies the POS sessions repository and the realtime connection settings, both derived from the
 * shared HTTP client.
 */
#include "providers/sesiones_pos_providers.h"

#include "providers/core_providers.h"

const Provider<SesionesPosRepository> sesionesPosRepositoryProvider("sesionesPosRepositoryProvider", [](Ref& ref) {
    return std::make_shared<SesionesPosRepository>(std::make_shared<SesionesPosApiService>(ref.watch(apiClientProvider)));
});

// The base URL is taken when this value is built, so the realtime address follows the API's.
const Provider<ReverbAjustes> reverbAjustesProvider("reverbAjustesProvider", [](Ref& ref) {
    return std::make_shared<ReverbAjustes>(ReverbAjustes::deApi(ref.watch(apiClientProvider)->settings().baseUrl));
});
