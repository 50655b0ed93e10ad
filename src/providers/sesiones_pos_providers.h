#pragma once

#include "core/state/provider.h"
#include "services/reverb_client.h"
#include "services/sesiones_pos_repository.h"

extern const Provider<SesionesPosRepository> sesionesPosRepositoryProvider;
// Where the pairing dialogs' realtime clients connect: derived from the API client's base URL
// (tests point it at their own server).
extern const Provider<ReverbAjustes> reverbAjustesProvider;
