/*
 * Builds the suppliers repository from an API service over the watched HTTP client and the secure
 * storage, which is only read.
 */
#include "providers/proveedores_providers.h"

#include "providers/core_providers.h"

const Provider<ProveedoresRepository> proveedoresRepositoryProvider("proveedoresRepositoryProvider", [](Ref& ref) {
    return std::make_shared<ProveedoresRepository>(std::make_shared<ProveedoresApiService>(ref.watch(apiClientProvider)),
                                                   ref.read(secureStorageServiceProvider));
});
