#pragma once

#include "core/state/provider.h"
#include "models/arca_configuracion_model.h"
#include "models/arca_estado_model.h"
#include "services/arca_repository.h"

#include <functional>
#include <optional>

extern const Provider<ArcaRepository> arcaRepositoryProvider;

// The shop's invoicing state. A failed read (no connection, an error answer, a malformed body) is
// not retried and leaves the provider in its error state, which every reader takes for
// ArcaEstado::inactivo through arcaEstadoActual. Unlike a stored fallback, that failure is not
// kept for the run: the next screen that starts watching through vigilarArcaEstado, or a refresh,
// reads the state again.
extern const FutureProvider<ArcaEstado> arcaEstadoProvider;
// The stored setup, or none while the shop has none; a failure is the provider's error.
extern const FutureProvider<std::optional<ArcaConfiguracionModel>> arcaConfiguracionProvider;

// The state as readers use it: none while the first read runs, ArcaEstado::inactivo after a failure.
std::optional<ArcaEstado> arcaEstadoActual(const AsyncValue<ArcaEstado>& estado);
std::optional<ArcaEstado> arcaEstadoActual(ProviderContainer& container);

// Watches the invoicing state for a screen, reading it again first when the last read failed.
ProviderSubscription vigilarArcaEstado(ProviderContainer& container, QObject* context, std::function<void()> onChange);
