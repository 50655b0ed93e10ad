#pragma once

// The queue of operations made without a connection (table operaciones_pendientes). A repository
// whose request got no answer writes its local rows and queues the request body here; the
// synchronisation replays the queue in id order.

#include "core/network/json.h"
#include "core/offline/app_database.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <optional>

namespace TipoOperacion {
inline const QString crearCliente = QStringLiteral("crear_cliente");
inline const QString crearVenta = QStringLiteral("crear_venta");
inline const QString abrirCaja = QStringLiteral("abrir_caja");
inline const QString registrarMovimiento = QStringLiteral("registrar_movimiento");
inline const QString cerrarCaja = QStringLiteral("cerrar_caja");
} // namespace TipoOperacion

// The path a queued operation is posted to on replay; empty for an unknown type.
QString rutaDeOperacion(const QString& tipoOperacion);

// "ocurrida_en" of a payload: the instant in UTC, ISO-8601 with milliseconds and "Z".
QString ocurridaEnTexto(const QDateTime& instante);

// "crear_cliente" and "crear_venta": a copy of the request body that failed, with "id" set
// (in place when the body had one) and "ocurrida_en" added.
Json payloadConIdentidad(Json cuerpo, const QString& id, const QDateTime& ocurridaEn);
Json payloadAbrirCaja(const QString& id, qint64 montoInicial, const QString& deviceId,
                      const std::optional<QString>& nombreDispositivo, const QDateTime& ocurridaEn);
Json payloadRegistrarMovimiento(const QString& id, const QString& tipo, qint64 monto, const QString& nota,
                                const QString& deviceId, const QDateTime& ocurridaEn);
Json payloadCerrarCaja(qint64 montoFinalDeclarado, const QString& deviceId, const QDateTime& ocurridaEn);

// Queues one operation; everything else takes its column default (estado "pendiente").
QCoro::Task<void> encolarOperacion(AppDatabase& db, QString tipoOperacion, QString entidadLocalId,
                                   QDateTime ocurridaEn, Json payload);
// The same inside a transaction, so that the local rows and their queue row are stored together.
void encolarOperacionEn(Tx& tx, const QString& tipoOperacion, const QString& entidadLocalId,
                        const QDateTime& ocurridaEn, const Json& payload);

// Cash operations still wait in the queue: the local register is ahead of the server, and is
// this device's register until they are replayed.
bool cajaEnCola(Tx& tx);
// The server keeps one open register per device: every open row of `deviceId` in local_cajas
// but `queda` (empty: all of them) is stale, closed elsewhere or an opening the server refused.
void cerrarCajasAbiertasSalvo(Tx& tx, const QString& deviceId, const QString& queda);
