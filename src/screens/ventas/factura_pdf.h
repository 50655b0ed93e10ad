#pragma once

#include "models/arca_estado_model.h"
#include "models/comprobante_arca_model.h"
#include "models/venta_model.h"
#include "services/documentos/documento_pdf.h"

#include <QByteArray>
#include <QString>

// The printed form of an authorised invoice: an A4 document of as many pages as it needs (header,
// table header and authorisation footer on every page) or a one-page 80 mm ticket.
documento::Documento documentoFactura(const ComprobanteArcaModel& comprobante, const ArcaEstado& emisor,
                                      const VentaModel& venta, bool ticket = false);
// The same as PDF bytes. Throws std::runtime_error when it cannot be made (a missing font).
QByteArray facturaPdf(const ComprobanteArcaModel& comprobante, const ArcaEstado& emisor, const VentaModel& venta,
                      bool ticket = false);

// "Factura B 0003-00000012.pdf", made safe to be a file name.
QString archivoDeFactura(const ComprobanteArcaModel& comprobante);
// "CUIT 30712345679", "DNI 30123456" or "Consumidor final".
QString documentoDelComprador(const ComprobanteArcaModel& comprobante);
