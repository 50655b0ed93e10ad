#pragma once

#include "core/network/paginated_response.h"
#include "core/state/provider.h"
#include "providers/filtros_notifier.h"
#include "models/cliente_model.h"
#include "services/clientes_repository.h"

class ClienteFiltersNotifier : public FiltrosNotifier<ClienteFilters> {};

extern const Provider<ClientesRepository> clientesRepositoryProvider;
extern const Provider<ClienteFiltersNotifier> clienteFiltersProvider;
extern const FutureProvider<PaginatedResponse<ClienteModel>> clientesListProvider;
extern const Family<FutureProvider<ClienteModel>, QString> clienteDetailProvider;
extern const Family<FutureProvider<ClienteCuentaCorrienteModel>, QString> clienteCuentaCorrienteProvider;
extern const Family<FutureProvider<ClienteEstadisticasModel>, QString> clienteEstadisticasProvider;
extern const Family<FutureProvider<PaginatedResponse<VentaModel>>, QString> clienteVentasProvider;

// The retry policy of the customer loads: request failures are retried as usual, an answer of
// the wrong shape (a fault of the program or the server) is not.
std::optional<std::chrono::milliseconds> reintentoSalvoFormato(int retryCount, std::exception_ptr error);
