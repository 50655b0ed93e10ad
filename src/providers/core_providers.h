#pragma once

#include "core/archivos/dialogo_de_archivos.h"
#include "core/network/api_client.h"
#include "core/state/provider.h"
#include "services/secure_storage_service.h"

// The one HTTP client of the run; the session sets and removes its token.
extern const Provider<ApiClient> apiClientProvider;
// The platform's protected store (tests override it with an in-memory one).
extern const Provider<ProtectedStore> protectedStoreProvider;
extern const Provider<SecureStorageService> secureStorageServiceProvider;
// The platform's open and save dialogs (tests override them with a double that answers at once).
extern const Provider<DialogoDeArchivos> dialogoDeArchivosProvider;
