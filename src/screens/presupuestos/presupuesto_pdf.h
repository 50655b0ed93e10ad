#pragma once

#include "core/network/api_client.h"
#include "models/presupuesto_model.h"
#include "services/documentos/documento_pdf.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

// The printed quote: an A4 document with the shop's letterhead (and logo) on every page, the
// customer, the priced lines, the totals, the observations and the validity.
documento::Documento documentoPresupuesto(const PresupuestoModel& presupuesto, const std::optional<QByteArray>& logo);
// The same as PDF bytes. Throws std::runtime_error when it cannot be made (a missing font).
QCoro::Task<QByteArray> presupuestoPdf(PresupuestoModel presupuesto, std::optional<QByteArray> logo);

// A client of its own for the logo: no base address and no authorisation, 5 s to connect, 8 s of silence.
ApiClientSettings ajustesDelLogo();
// The logo's bytes downloaded from `direccion` as given; none without an address or on any failure.
QCoro::Task<std::optional<QByteArray>> logoDelComercio(std::optional<QString> direccion,
                                                       ApiClientSettings ajustes = ajustesDelLogo());
