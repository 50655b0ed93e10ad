/*
 * Provides customer data from a repository built on the API, the secure storage and the local
 * database. The list follows the search text of the filter notifier. The providers keyed by
 * customer id differ only in the repository method they call and its result, so the familia
 * template builds them all.
 */
#include "providers/clientes_providers.h"

#include "providers/core_providers.h"
#include "providers/offline_providers.h"

namespace {
// A family member that loads one operation of the repository for one customer id.
template <class T>
Family<FutureProvider<T>, QString> familia(const char* name, QCoro::Task<T> (ClientesRepository::*op)(QString))
{
    // op must be a non-const method that takes one QString by value and returns a task of T: for T
    // = ClienteModel, ClientesRepository::ver fits.
    return Family<FutureProvider<T>, QString>(
        name,
        [op](Ref& ref, const QString& id) -> QCoro::Task<T> {
            // clientesRepositoryProvider is defined further down. That works because this body
            // runs only when a member is loaded, not while the families are being built.
            auto repo = ref.read(clientesRepositoryProvider);
            // op and id are used before the first suspension and the method gets its own copy of
            // the id, so neither the closure nor the caller's string is needed during the wait.
            auto pedido = ((*repo).*op)(id);
            co_return co_await std::move(pedido);
        });
}
} // namespace

const Provider<ClientesRepository> clientesRepositoryProvider(
    "clientesRepositoryProvider", [](Ref& ref) {
        auto api = std::make_shared<ClientesApiService>(ref.watch(apiClientProvider));
        return std::make_shared<ClientesRepository>(api, ref.read(secureStorageServiceProvider), ref.watch(appDatabaseProvider));
    });

const Provider<ClienteFiltersNotifier> clienteFiltersProvider(
    "clienteFiltersProvider", [](Ref&) { return std::make_shared<ClienteFiltersNotifier>(); });

const FutureProvider<PaginatedResponse<ClienteModel>> clientesListProvider(
    "clientesListProvider",
    [](Ref& ref) -> QCoro::Task<PaginatedResponse<ClienteModel>> {
        // A change of the filters loads the list again, and the load under way keeps the text
        // copied here.
        const auto search = ref.watch(clienteFiltersProvider)->state().search;
        auto repo = ref.read(clientesRepositoryProvider);
        auto pedido = repo->listar(search);
        co_return co_await std::move(pedido);
    });

// The template argument must match what the method's task yields; a mismatch does not compile.
const Family<FutureProvider<ClienteModel>, QString> clienteDetailProvider =
    familia<ClienteModel>("clienteDetailProvider", &ClientesRepository::ver);
const Family<FutureProvider<ClienteCuentaCorrienteModel>, QString> clienteCuentaCorrienteProvider =
    familia<ClienteCuentaCorrienteModel>("clienteCuentaCorrienteProvider", &ClientesRepository::cuentaCorriente);
const Family<FutureProvider<ClienteEstadisticasModel>, QString> clienteEstadisticasProvider =
    familia<ClienteEstadisticasModel>("clienteEstadisticasProvider", &ClientesRepository::estadisticas);
const Family<FutureProvider<PaginatedResponse<VentaModel>>, QString> clienteVentasProvider =
    familia<PaginatedResponse<VentaModel>>("clienteVentasProvider", &ClientesRepository::ventas);
