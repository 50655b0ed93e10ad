/*
 * Creates the base services the other providers stand on: HTTP client, protected storage and file
 * dialogs. They share the app lifetime.
 */
#include "providers/core_providers.h"

const Provider<ApiClient> apiClientProvider(
    "apiClientProvider", [](Ref&) { return std::make_shared<ApiClient>(); }, {.lifetime = Lifetime::app});

// The lambda names the interface as its return type, since make_shared alone would yield a
// KeychainStore pointer.
const Provider<ProtectedStore> protectedStoreProvider(
    "protectedStoreProvider", [](Ref&) -> std::shared_ptr<ProtectedStore> { return std::make_shared<KeychainStore>(); },
    {.lifetime = Lifetime::app});

// Reaches the store through its provider, so an overridden store is the one used here too.
const Provider<SecureStorageService> secureStorageServiceProvider(
    "secureStorageServiceProvider",
    [](Ref& ref) { return std::make_shared<SecureStorageService>(ref.watch(protectedStoreProvider)); },
    {.lifetime = Lifetime::app});

const Provider<DialogoDeArchivos> dialogoDeArchivosProvider(
    "dialogoDeArchivosProvider",
    [](Ref&) -> std::shared_ptr<DialogoDeArchivos> { return std::make_shared<QtDialogoDeArchivos>(); },
    {.lifetime = Lifetime::app});
