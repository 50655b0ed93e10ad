/*
 * Gives screens one shared suppliers repository through the container.
 */
#pragma once

#include "core/state/provider.h"
#include "services/proveedores_repository.h"

extern const Provider<ProveedoresRepository> proveedoresRepositoryProvider;
