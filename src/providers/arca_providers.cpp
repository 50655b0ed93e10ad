/*
 * Wires the invoicing repository to the API client and publishes its two reads, the state and the
 * stored setup. Screens subscribe through vigilarArcaEstado and take the state through
 * arcaEstadoActual, which turns a failed read into a definite answer.
 */
#include "providers/arca_providers.h"

#include "providers/core_providers.h"

const Provider<ArcaRepository> arcaRepositoryProvider(
    "arcaRepositoryProvider", [](Ref& ref) { return std::make_shared<ArcaRepository>(ref.watch(apiClientProvider)); });

const FutureProvider<ArcaEstado> arcaEstadoProvider(
    "arcaEstadoProvider",
    [](Ref& ref) -> QCoro::Task<ArcaEstado> {
        auto repo = ref.read(arcaRepositoryProvider);
        auto pedido = repo->estado();
        co_return co_await std::move(pedido);
    },
    {.retry = noRetry});

const FutureProvider<std::optional<ArcaConfiguracionModel>> arcaConfiguracionProvider(
    "arcaConfiguracionProvider",
    [](Ref& ref) -> QCoro::Task<std::optional<ArcaConfiguracionModel>> {
        auto repo = ref.read(arcaRepositoryProvider);
        auto pedido = repo->configuracion();
        co_return co_await std::move(pedido);
    });

// The error is tested before the value: a state that holds both an older value and an error yields
// ArcaEstado::inactivo, not the older value.
std::optional<ArcaEstado> arcaEstadoActual(const AsyncValue<ArcaEstado>& estado)
{
    // A failed refresh keeps the previous value in its state; what counts is that it failed.
    if (estado.hasError())
        return ArcaEstado::inactivo;
    return estado.value;
}

std::optional<ArcaEstado> arcaEstadoActual(ProviderContainer& container)
{
    return arcaEstadoActual(container.read(arcaEstadoProvider)->state());
}

ProviderSubscription vigilarArcaEstado(ProviderContainer& container, QObject* context, std::function<void()> onChange)
{
    // Listening comes before the refresh, so onChange is already registered when the new read
    // changes the state.
    auto subscription = container.listen(arcaEstadoProvider, context, std::move(onChange));
    if (container.read(arcaEstadoProvider)->state().hasError())
        container.refresh(arcaEstadoProvider);
    return subscription;
}
