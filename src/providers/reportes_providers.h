#pragma once

#include "core/state/provider.h"
#include "providers/filtros_notifier.h"
#include "services/reportes_repository.h"

// A chosen month: first the month of the day it is made (the first read), then what the screen
// assigns. Held for the whole run.
class MesNotifier : public FiltrosNotifier<QDateTime> {
public:
    explicit MesNotifier(const QDate& hoy = QDate::currentDate()) { setState(mes::de(hoy)); }
};

class ReporteMesNotifier : public MesNotifier {
public:
    using MesNotifier::MesNotifier;
};

// The grouping of the monthly report; "por rubro" at first.
class ReporteTipoNotifier : public FiltrosNotifier<TipoReporte> {
public:
    ReporteTipoNotifier() { setState(TipoReporte::rubro); }
};

extern const Provider<ReportesRepository> reportesRepositoryProvider;
extern const Provider<ReporteTipoNotifier> reporteTipoProvider;
extern const Provider<ReporteMesNotifier> reporteMesProvider;
// The report of the chosen grouping and month; read again when either changes.
extern const FutureProvider<QList<ReporteFilaModel>> reporteDataProvider;
