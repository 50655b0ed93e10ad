#pragma once

#include "core/gates/actualizacion_gate.h"
#include "core/gates/contrato_gate.h"
class MainApp;
class ProviderContainer;

struct Gates {
    ActualizacionGate* actualizacion = nullptr;
    ContratoGate* contrato = nullptr;
};

// Wraps the window's route stack in the contract gate and that in the update gate (outermost),
// given this build's number. Call once, right after the window is built.
// Tests pass their own clock and periods.
Gates instalarGates(MainApp& app, ProviderContainer& container, OpcionesActualizacion actualizacion = {},
                    OpcionesContrato contrato = {});
