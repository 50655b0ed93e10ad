/*
 * Declares the customer providers: the repository, the filters with the list that depends on them,
 * and four families keyed by customer id.
 */
#pragma once

#include "core/network/paginated_response.h"
#include "core/state/provider.h"
#include "providers/filtros_notifier.h"
#include "models/cliente_model.h"
#include "services/clientes_repository.h"

/* A named type for the customer filters, with no behaviour beyond the template's. */
class ClienteFiltersNotifier : public FiltrosNotifier<ClienteFilters> {};

extern const Provider<ClientesRepository> clientesRepositoryProvider;
extern const Provider<ClienteFiltersNotifier> clienteFiltersProvider;
extern const FutureProvider<PaginatedResponse<ClienteModel>> clientesListProvider;
extern const Family<FutureProvider<ClienteModel>, QString> clienteDetailProvider;
extern const Family<FutureProvider<ClienteCuentaCorrienteModel>, QString> clienteCuentaCorrienteProvider;
extern const Family<FutureProvider<ClienteEstadisticasModel>, QString> clienteEstadisticasProvider;
/* The key is the customer id alone, without a page number, so one answer is held per customer. */
extern const Family<FutureProvider<PaginatedResponse<VentaModel>>, QString> clienteVentasProvider;
