#pragma once

#include "core/state/provider.h"
#include "providers/reportes_providers.h"
#include "models/comision_empleado_model.h"

// The month of the commissions, apart from the reports' month.
class ComisionesMesNotifier : public MesNotifier {
public:
    using MesNotifier::MesNotifier;
};

extern const Provider<ComisionesMesNotifier> comisionesMesProvider;
// The commissions of the chosen month; read again when the month changes.
extern const FutureProvider<ComisionesReporteModel> comisionesReporteProvider;
