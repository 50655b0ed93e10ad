/*
 * Gives screens one shared purchases repository through the container.
 */
#pragma once

#include "core/state/provider.h"
#include "services/compras_repository.h"

extern const Provider<ComprasRepository> comprasRepositoryProvider;
