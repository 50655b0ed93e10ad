#pragma once

#include "core/state/provider.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

// What every operation that moves the day's money does afterwards (a sale from the counter, a
// quote or delivery note sold, a payment on account, a credit note, the register opened, moved or
// closed, a replay), so that Caja, Inicio and the sales section's "Hoy" show what the server holds.

// The day's sales figures and the notices are read again wherever they show, keeping what they
// showed until the answers come.
void cifrasDelDiaCambiaron(ProviderContainer& container);
// The register is read again (awaited), then the figures. Never fails.
QCoro::Task<void> elDiaCambio(ProviderContainer& container);
// Whether a synchronisation that replayed these types of queued operations moved the day's money
// (a sale, or the register opened, moved or closed).
bool muevenElDia(const QSet<QString>& tiposDeOperacion);
