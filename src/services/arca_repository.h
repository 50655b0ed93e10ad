#pragma once

#include "core/network/api_client.h"
#include "models/arca_configuracion_model.h"
#include "models/arca_estado_model.h"
#include "models/comprobante_arca_model.h"

#include <QList>
#include <QPair>
#include <QString>
#include <memory>
#include <optional>

// The answer of the connection test: the server's text, whether ARCA answered, and the last
// voucher number per voucher kind, in the server's order.
struct PruebaArca {
    QString mensaje;
    bool ok = false;
    QList<QPair<QString, qint64>> ultimos;
};

// A certificate signing request to take to ARCA, and the file name offered to save it.
struct PedidoCertificadoArca {
    QString archivo;
    QString csr;
};

// A public link to a sale's invoice and an address that opens WhatsApp with it.
struct EnlaceFacturaArca {
    QString enlace;
    QString whatsapp;
};

// The electronic-invoicing requests: the server talks to ARCA, this client reads and drives it.
// Failures reach the caller as RequestError (or FormatoError for an answer of the wrong shape),
// except a connection test that the server refused with a message.
class ArcaRepository {
public:
    explicit ArcaRepository(std::shared_ptr<ApiClient> client) : _client(std::move(client)) {}

    QCoro::Task<ArcaEstado> estado();
    // None while the shop has no setup (the body is not an object).
    QCoro::Task<std::optional<ArcaConfiguracionModel>> configuracion();
    QCoro::Task<ArcaConfiguracionModel> guardar(Json datos);
    QCoro::Task<PruebaArca> probar();
    QCoro::Task<ArcaConfiguracionModel> subirCertificado(QString certificado);
    QCoro::Task<PedidoCertificadoArca> pedidoCertificado();
    // The sale's voucher after the server asked ARCA, in whatever state it reached.
    QCoro::Task<ComprobanteArcaModel> facturar(QString ventaId);
    QCoro::Task<EnlaceFacturaArca> enlaceFactura(QString ventaId);

private:
    std::shared_ptr<ApiClient> _client;
};
