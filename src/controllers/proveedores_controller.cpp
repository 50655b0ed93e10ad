/*
 * Supplies the supplier list, which follows the shared search filter, and three per-supplier loads
 * that differ only in the repository method called. Those three are built by familia(), which
 * binds a method pointer into a family keyed by supplier id.
 */
#include "controllers/proveedores_controller.h"

#include "providers/proveedores_providers.h"

namespace {
// A family member that loads one operation of the repository for one supplier id.
template <class T>
Family<FutureProvider<T>, QString> familia(const char* name, QCoro::Task<T> (ProveedoresRepository::*op)(QString))
{
    return Family<FutureProvider<T>, QString>(name, [op](Ref& ref, const QString& id) -> QCoro::Task<T> {
        auto repo = ref.read(proveedoresRepositoryProvider);
        // op and id are used before the co_await: a lambda's captures and reference parameters are
        // not copied into the coroutine frame, so code after it should not count on them.
        auto pedido = ((*repo).*op)(id);
        co_return co_await std::move(pedido);
    });
}
} // namespace

const Provider<ProveedorFiltrosNotifier> proveedorFiltrosProvider(
    "proveedorFiltrosProvider", [](Ref&) { return std::make_shared<ProveedorFiltrosNotifier>(); });

const FutureProvider<PaginatedResponse<ProveedorModel>> proveedoresListProvider(
    "proveedoresListProvider", [](Ref& ref) -> QCoro::Task<PaginatedResponse<ProveedorModel>> {
        // watch ties the list to the filter, so a new search runs this again; the repository is
        // merely read.
        const auto search = ref.watch(proveedorFiltrosProvider)->state().search;
        auto repo = ref.read(proveedoresRepositoryProvider);
        auto pedido = repo->listar(search);
        co_return co_await std::move(pedido);
    });

const Family<FutureProvider<ProveedorModel>, QString> proveedorDetailProvider =
    familia<ProveedorModel>("proveedorDetailProvider", &ProveedoresRepository::ver);
const Family<FutureProvider<ProveedorCuentaCorrienteModel>, QString> proveedorCuentaCorrienteProvider =
    familia<ProveedorCuentaCorrienteModel>("proveedorCuentaCorrienteProvider", &ProveedoresRepository::cuentaCorriente);
const Family<FutureProvider<PaginatedResponse<CompraModel>>, QString> proveedorComprasProvider =
    familia<PaginatedResponse<CompraModel>>("proveedorComprasProvider", &ProveedoresRepository::compras);
