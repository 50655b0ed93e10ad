/*
 * Builds the JSON bodies of operations made offline, stores them as rows of the pending queue and
 * gives the path for their replay. The body is built first, with its time written by
 * ocurridaEnTexto, and is then passed to encolarOperacionEn, directly or through encolarOperacion.
 * Two further helpers query the queue for cash operations and close stale local registers.
 */
#include "core/offline/operaciones_pendientes.h"

// A new operation type needs its branch here, or its path comes back empty.
QString rutaDeOperacion(const QString& tipoOperacion)
{
    if (tipoOperacion == TipoOperacion::crearCliente)
        return QStringLiteral("/clientes");
    if (tipoOperacion == TipoOperacion::crearVenta)
        return QStringLiteral("/ventas");
    if (tipoOperacion == TipoOperacion::abrirCaja)
        return QStringLiteral("/caja/abrir");
    if (tipoOperacion == TipoOperacion::registrarMovimiento)
        return QStringLiteral("/caja/movimiento");
    if (tipoOperacion == TipoOperacion::cerrarCaja)
        return QStringLiteral("/caja/cerrar");
    return {};
}

QString ocurridaEnTexto(const QDateTime& instante)
{
    // The format carries no zone, so the "Z" is right only because toUTC runs first: 10:00:00.005
    // at UTC-3 becomes 13:00:00.005Z.
    return instante.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

Json payloadConIdentidad(Json cuerpo, const QString& id, const QDateTime& ocurridaEn)
{
    // A body that is not an object is discarded, and the result then holds just the two keys set
    // below.
    if (!cuerpo.is_object())
        cuerpo = Json::object();
    cuerpo["id"] = json::of(id);
    cuerpo["ocurrida_en"] = json::of(ocurridaEnTexto(ocurridaEn));
    return cuerpo;
}

Json payloadAbrirCaja(const QString& id, qint64 montoInicial, const QString& deviceId,
                      const std::optional<QString>& nombreDispositivo, const QDateTime& ocurridaEn)
{
    Json p = Json::object();
    p["id"] = json::of(id);
    p["monto_inicial"] = montoInicial;
    p["device_id"] = json::of(deviceId);
    // An absent or empty device name leaves the key out instead of sending a blank.
    if (nombreDispositivo && !nombreDispositivo->isEmpty())
        p["nombre_dispositivo"] = json::of(*nombreDispositivo);
    p["ocurrida_en"] = json::of(ocurridaEnTexto(ocurridaEn));
    return p;
}

Json payloadRegistrarMovimiento(const QString& id, const QString& tipo, qint64 monto, const QString& nota,
                                const QString& deviceId, const QDateTime& ocurridaEn)
{
    Json p = Json::object();
    p["id"] = json::of(id);
    p["tipo"] = json::of(tipo);
    p["monto"] = monto;
    p["nota"] = json::of(nota);
    p["device_id"] = json::of(deviceId);
    p["ocurrida_en"] = json::of(ocurridaEnTexto(ocurridaEn));
    return p;
}

// Unlike the other bodies this one has no id: it identifies the device, not the register.
Json payloadCerrarCaja(qint64 montoFinalDeclarado, const QString& deviceId, const QDateTime& ocurridaEn)
{
    Json p = Json::object();
    p["monto_final_declarado"] = montoFinalDeclarado;
    p["device_id"] = json::of(deviceId);
    p["ocurrida_en"] = json::of(ocurridaEnTexto(ocurridaEn));
    return p;
}

void encolarOperacionEn(Tx& tx, const QString& tipoOperacion, const QString& entidadLocalId,
                        const QDateTime& ocurridaEn, const Json& payload)
{
    tx.insert(OperacionesPendientesCompanion::insert(tipoOperacion, entidadLocalId,
                                                     QString::fromUtf8(json::dump(payload)), ocurridaEn));
}

// The values are taken by copy because a coroutine can outlive its caller's temporaries. db is a
// reference and must live until the task ends.
QCoro::Task<void> encolarOperacion(AppDatabase& db, QString tipoOperacion, QString entidadLocalId,
                                   QDateTime ocurridaEn, Json payload)
{
    // The job is built outside the co_await expression: GCC 12 destroys temporaries of a
    // co_await full-expression twice.
    auto stored = db.run([=](Tx& tx) { encolarOperacionEn(tx, tipoOperacion, entidadLocalId, ocurridaEn, payload); });
    co_await std::move(stored);
}

// Rows in a state other than "pendiente" do not count, even when they are cash operations.
bool cajaEnCola(Tx& tx)
{
    return tx.count<OperacionesPendiente>(QStringLiteral("estado = 'pendiente' AND tipo_operacion IN (?, ?, ?)"),
                                          SqlParams{TipoOperacion::abrirCaja, TipoOperacion::registrarMovimiento,
                                                    TipoOperacion::cerrarCaja}) > 0;
}

void cerrarCajasAbiertasSalvo(Tx& tx, const QString& deviceId, const QString& queda)
{
    // Only estado is set, so the update leaves the other columns of the closed rows as they were.
    LocalCajasCompanion cierre;
    cierre.estado = QStringLiteral("cerrada");
    tx.update(cierre, QStringLiteral("estado = 'abierta' AND device_id = ? AND id <> ?"), SqlParams{deviceId, queda});
}
