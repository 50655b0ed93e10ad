/*
 * Builds the tenant repository on an API service over the shared HTTP client.
 */
#include "providers/tenant_providers.h"

#include "providers/core_providers.h"

const Provider<TenantRepository> tenantRepositoryProvider("tenantRepositoryProvider", [](Ref& ref) {
    return std::make_shared<TenantRepository>(std::make_shared<TenantApiService>(ref.watch(apiClientProvider)));
});
