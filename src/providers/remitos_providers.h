/*
 * Gives screens one shared delivery notes repository through the container.
 */
#pragma once

#include "core/state/provider.h"
#include "services/remitos_repository.h"

extern const Provider<RemitosRepository> remitosRepositoryProvider;
