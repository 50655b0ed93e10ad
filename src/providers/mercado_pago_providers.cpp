/*
 * Supplies the Mercado Pago repository and the timer its charges run on.
 */
#include "providers/mercado_pago_providers.h"

#include "providers/core_providers.h"

const Provider<MercadoPagoRepository> mercadoPagoRepositoryProvider("mercadoPagoRepositoryProvider", [](Ref& ref) {
    return std::make_shared<MercadoPagoRepository>(std::make_shared<MercadoPagoApiService>(ref.watch(apiClientProvider)));
});

// Returned as the interface, so a replacement need not derive from TemporizadorQt.
const Provider<Temporizador> temporizadorProvider(
    "temporizadorProvider", [](Ref&) -> std::shared_ptr<Temporizador> { return std::make_shared<TemporizadorQt>(); });
