#pragma once

#include "core/reloj/temporizador.h"
#include "core/state/provider.h"
#include "services/mercado_pago_repository.h"

extern const Provider<MercadoPagoRepository> mercadoPagoRepositoryProvider;
// The timers of the Point charge (tests override it with one they advance by hand).
extern const Provider<Temporizador> temporizadorProvider;
