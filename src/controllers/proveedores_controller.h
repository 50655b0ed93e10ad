#pragma once

#include "core/network/paginated_response.h"
#include "core/state/provider.h"
#include "models/compra_model.h"
#include "models/proveedor_cuenta_corriente_model.h"
#include "models/proveedor_model.h"
#include "providers/filtros_notifier.h"

class ProveedorFiltrosNotifier : public FiltrosNotifier<ProveedorFiltros> {};

// The search of the supplier list; it outlives the screen.
extern const Provider<ProveedorFiltrosNotifier> proveedorFiltrosProvider;
// The suppliers of the current search; read again on every new search or after a save.
extern const FutureProvider<PaginatedResponse<ProveedorModel>> proveedoresListProvider;
extern const Family<FutureProvider<ProveedorModel>, QString> proveedorDetailProvider;
// Read again after a payment.
extern const Family<FutureProvider<ProveedorCuentaCorrienteModel>, QString> proveedorCuentaCorrienteProvider;
extern const Family<FutureProvider<PaginatedResponse<CompraModel>>, QString> proveedorComprasProvider;
