/*
 * Builds the delivery notes repository; the HTTP client is watched, the secure storage read once
 * at creation.
 */
#include "providers/remitos_providers.h"

#include "providers/core_providers.h"

const Provider<RemitosRepository> remitosRepositoryProvider("remitosRepositoryProvider", [](Ref& ref) {
    return std::make_shared<RemitosRepository>(std::make_shared<RemitosApiService>(ref.watch(apiClientProvider)),
                                               ref.read(secureStorageServiceProvider));
});
