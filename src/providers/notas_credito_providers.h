#pragma once

#include "core/state/provider.h"
#include "services/notas_credito_repository.h"

extern const Provider<NotasCreditoRepository> notasCreditoRepositoryProvider;
// The notes of one sale, by the sale's id; kept until invalidated (a new note of that sale).
extern const Family<FutureProvider<QList<NotaCreditoModel>>, QString> notasCreditoPorVentaProvider;
// The first page of the shop's notes; only a refresh reads it again.
extern const FutureProvider<PaginatedResponse<NotaCreditoModel>> notasCreditoListProvider;
