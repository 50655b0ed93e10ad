/*
 * Builds the purchases repository over the shared HTTP client; the client is watched, while the
 * secure storage is only read, without subscribing.
 */
#include "providers/compras_providers.h"

#include "providers/core_providers.h"

const Provider<ComprasRepository> comprasRepositoryProvider("comprasRepositoryProvider", [](Ref& ref) {
    return std::make_shared<ComprasRepository>(std::make_shared<ComprasApiService>(ref.watch(apiClientProvider)),
                                               ref.read(secureStorageServiceProvider));
});
