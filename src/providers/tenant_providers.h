/*
 * Gives screens one shared tenant repository through the container.
 */
#pragma once

#include "core/state/provider.h"
#include "services/tenant_repository.h"

extern const Provider<TenantRepository> tenantRepositoryProvider;
