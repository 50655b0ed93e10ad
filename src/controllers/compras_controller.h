#pragma once

#include "core/network/paginated_response.h"
#include "core/state/provider.h"
#include "models/compra_model.h"

// The first page of the shop's purchases; read again after a purchase is recorded or cancelled,
// or on "Actualizar".
extern const FutureProvider<PaginatedResponse<CompraModel>> comprasListProvider;
// One purchase by its id; read again after it is cancelled.
extern const Family<FutureProvider<CompraModel>, QString> compraDetailProvider;
