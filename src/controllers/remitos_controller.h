#pragma once

#include "core/state/provider.h"
#include "models/remito_model.h"
#include "core/network/paginated_response.h"

// The first page of the shop's delivery notes; read again when a note is created, converted or
// cancelled, or on "Actualizar".
extern const FutureProvider<PaginatedResponse<RemitoModel>> remitosListProvider;
// One note by its id; read again after it is converted or cancelled.
extern const Family<FutureProvider<RemitoModel>, QString> remitoDetailProvider;
