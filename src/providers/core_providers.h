#pragma once

#include "core/network/api_client.h"
#include "core/state/provider.h"
#include "services/secure_storage_service.h"

// The one HTTP client of the run; the session sets and removes its token.
extern const Provider<ApiClient> apiClientProvider;
// The platform's protected store (tests override it with an in-memory one).
extern const Provider<ProtectedStore> protectedStoreProvider;
extern const Provider<SecureStorageService> secureStorageServiceProvider;
