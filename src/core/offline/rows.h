/*
 * Describes the local tables at compile time, one group per table: a plain row struct, a companion
 * with the same fields wrapped in Value where the table is written, and a TableOf specialization.
 * The columns tuple ties each SQL column to its row member and, where there is a companion, to the
 * matching slot. Data goes in through a companion, whose filled slots become written columns, and
 * comes out in a row. The insert helpers ask for just those columns that are neither nullable nor
 * defaulted. A new column has to be added to the row, the companion and the tuple together.
 */
#pragma once

// The row and companion classes of the ten local tables, and the one description of each table
// (TableOf<Row>) from which their reader, column values, equality and text forms are made.
// Rows are snapshots read from the database; companions are partial rows whose absent slots are
// not written. Every insert and update of the local tables goes through a companion.

#include "core/offline/table.h"

#include <QDateTime>
#include <QString>
#include <optional>

// ---- local_articulos ----------------------------------------------------------------------------

struct LocalArticulo {
    // Insert demands the key and the column has no default, so the value has to come from the
    // caller.
    QString id;
    std::optional<QString> codigoBarras;
    std::optional<QString> codigoInterno;
    QString descripcion;
    std::optional<QString> marca;
    std::optional<QString> rubro;
    std::optional<QString> imagenUrl;
    // The prices are integers, so a fraction of the unit cannot be held and must be rounded before
    // it gets here.
    qint64 precioCosto = 0;
    qint64 precioVenta = 0;
    // Nullable separately from the two dates below. Nothing in this struct ties the three
    // together, so a reader has to cope with a price that has no start or no end.
    std::optional<qint64> precioPromocional;
    std::optional<QDateTime> promocionDesde;
    std::optional<QDateTime> promocionHasta;
    // The initializers only cover a row built in code and differ from the column defaults: such a
    // row has activo false and version 0, while an insert that omits both columns gets 1 and 1.
    bool activo = false;
    // Empty means that no figure is stored, which is not the same as 0.
    std::optional<qint64> stockActual;
    qint64 version = 0;
    bool pendienteSync = false;
};

// For an update, fill only what should change: with just stockActual set to 5, that one column is
// written and the prices stay as they are.
struct LocalArticulosCompanion {
    using Row = LocalArticulo;
    Value<QString> id{};
    // A nullable column has three states here: absent keeps what is stored, an empty optional
    // writes NULL, and a value writes that value.
    Value<std::optional<QString>> codigoBarras{};
    Value<std::optional<QString>> codigoInterno{};
    Value<QString> descripcion{};
    Value<std::optional<QString>> marca{};
    Value<std::optional<QString>> rubro{};
    Value<std::optional<QString>> imagenUrl{};
    Value<qint64> precioCosto{};
    Value<qint64> precioVenta{};
    Value<std::optional<qint64>> precioPromocional{};
    Value<std::optional<QDateTime>> promocionDesde{};
    Value<std::optional<QDateTime>> promocionHasta{};
    Value<bool> activo{};
    Value<std::optional<qint64>> stockActual{};
    Value<qint64> version{};
    Value<bool> pendienteSync{};
    // SQLite's own row number, which exists beside a text key. It has no entry in the columns
    // tuple and no member in the row, so it is not read back with the other fields.
    Value<qint64> rowid{};

    // Passes an empty companion to the longer overload, so all other slots stay absent: activo and
    // version fall to 1, pendienteSync to 0 and the nullable columns to NULL.
    static LocalArticulosCompanion insert(QString id, QString descripcion, qint64 precioCosto, qint64 precioVenta)
    {
        return insert(std::move(id), std::move(descripcion), precioCosto, precioVenta, LocalArticulosCompanion());
    }
    // Overwrites four slots of its own copy of rest, so the named arguments win over what rest
    // held there. With rest.id "a" and rest.version 3, a call with id "b" yields id "b" and
    // version 3.
    static LocalArticulosCompanion insert(QString id, QString descripcion, qint64 precioCosto, qint64 precioVenta,
                                          LocalArticulosCompanion rest)
    {
        rest.id = std::move(id);
        rest.descripcion = std::move(descripcion);
        // Both prices have the same type, so swapped arguments compile; precioCosto comes first.
        rest.precioCosto = precioCosto;
        rest.precioVenta = precioVenta;
        return rest;
    }
};

// The two member pointers of an entry must name the same field. Putting &R::marca beside &C::rubro
// has fitting types and compiles, yet it would read the column into one field and write it from
// another.
template <>
struct TableOf<LocalArticulo> {
    using R = LocalArticulo;
    using C = LocalArticulosCompanion;
    // Table and column names end up in SQL, so renaming one here alone no longer matches database
    // files that already exist.
    static constexpr const char* name = "local_articulos";
    static constexpr const char* key = "id";
    static constexpr const char* rowClass = "LocalArticulo";
    static constexpr const char* companionClass = "LocalArticulosCompanion";
    // A tuple, because the entries point to members of different types. The trailing "1" and "0"
    // are column defaults written as SQL text; SQLite keeps booleans as integers, so a new row's
    // activo starts as 1.
    static constexpr auto columns = std::tuple{
        col("id", "id", &R::id, &C::id),
        col("codigo_barras", "codigoBarras", &R::codigoBarras, &C::codigoBarras),
        col("codigo_interno", "codigoInterno", &R::codigoInterno, &C::codigoInterno),
        col("descripcion", "descripcion", &R::descripcion, &C::descripcion),
        col("marca", "marca", &R::marca, &C::marca),
        col("rubro", "rubro", &R::rubro, &C::rubro),
        col("imagen_url", "imagenUrl", &R::imagenUrl, &C::imagenUrl),
        col("precio_costo", "precioCosto", &R::precioCosto, &C::precioCosto),
        col("precio_venta", "precioVenta", &R::precioVenta, &C::precioVenta),
        col("precio_promocional", "precioPromocional", &R::precioPromocional, &C::precioPromocional),
        col("promocion_desde", "promocionDesde", &R::promocionDesde, &C::promocionDesde),
        col("promocion_hasta", "promocionHasta", &R::promocionHasta, &C::promocionHasta),
        col("activo", "activo", &R::activo, &C::activo, "1"),
        col("stock_actual", "stockActual", &R::stockActual, &C::stockActual),
        col("version", "version", &R::version, &C::version, "1"),
        col("pendiente_sync", "pendienteSync", &R::pendienteSync, &C::pendienteSync, "0"),
    };
};

// ---- local_clientes -----------------------------------------------------------------------------

struct LocalCliente {
    QString id;
    QString nombre;
    std::optional<QString> dniCuit;
    // Empty in a row built in code: the 'consumidor_final' default belongs to the column and
    // applies only to an insert that omits it.
    QString condicionIva;
    std::optional<QString> direccion;
    std::optional<QString> telefono;
    std::optional<QString> email;
    std::optional<QString> zona;
    qint64 porcentajeDescuento = 0;
    bool activo = false;
    // Being nullable keeps empty and 0 apart: NULL reads back as an empty optional, a stored 0 as
    // 0.
    std::optional<qint64> limiteCuentaCorriente;
    qint64 version = 0;
    bool pendienteSync = false;
};

// To erase a stored telefono in an update, fill its slot with an empty optional. Leaving the slot
// absent keeps the old number.
struct LocalClientesCompanion {
    using Row = LocalCliente;
    Value<QString> id{};
    Value<QString> nombre{};
    Value<std::optional<QString>> dniCuit{};
    Value<QString> condicionIva{};
    Value<std::optional<QString>> direccion{};
    Value<std::optional<QString>> telefono{};
    Value<std::optional<QString>> email{};
    Value<std::optional<QString>> zona{};
    Value<qint64> porcentajeDescuento{};
    Value<bool> activo{};
    Value<std::optional<qint64>> limiteCuentaCorriente{};
    Value<qint64> version{};
    Value<bool> pendienteSync{};
    Value<qint64> rowid{};

    // Two values are enough because the other columns are nullable or have a default: the new row
    // is active, at version 1, with porcentajeDescuento 0 and condicionIva 'consumidor_final'.
    static LocalClientesCompanion insert(QString id, QString nombre)
    {
        return insert(std::move(id), std::move(nombre), LocalClientesCompanion());
    }
    // Slots of rest other than id and nombre pass through untouched: one that sets condicionIva
    // replaces the column default, one that leaves it absent gets the default.
    static LocalClientesCompanion insert(QString id, QString nombre, LocalClientesCompanion rest)
    {
        rest.id = std::move(id);
        rest.nombre = std::move(nombre);
        return rest;
    }
};

template <>
struct TableOf<LocalCliente> {
    using R = LocalCliente;
    using C = LocalClientesCompanion;
    static constexpr const char* name = "local_clientes";
    static constexpr const char* key = "id";
    static constexpr const char* rowClass = "LocalCliente";
    static constexpr const char* companionClass = "LocalClientesCompanion";
    // The default of condicion_iva carries its own single quotes because the argument is SQL text,
    // where a string literal needs them; the numeric defaults go without.
    static constexpr auto columns = std::tuple{
        col("id", "id", &R::id, &C::id),
        col("nombre", "nombre", &R::nombre, &C::nombre),
        col("dni_cuit", "dniCuit", &R::dniCuit, &C::dniCuit),
        col("condicion_iva", "condicionIva", &R::condicionIva, &C::condicionIva, "'consumidor_final'"),
        col("direccion", "direccion", &R::direccion, &C::direccion),
        col("telefono", "telefono", &R::telefono, &C::telefono),
        col("email", "email", &R::email, &C::email),
        col("zona", "zona", &R::zona, &C::zona),
        col("porcentaje_descuento", "porcentajeDescuento", &R::porcentajeDescuento, &C::porcentajeDescuento, "0"),
        col("activo", "activo", &R::activo, &C::activo, "1"),
        col("limite_cuenta_corriente", "limiteCuentaCorriente", &R::limiteCuentaCorriente, &C::limiteCuentaCorriente),
        col("version", "version", &R::version, &C::version, "1"),
        col("pendiente_sync", "pendienteSync", &R::pendienteSync, &C::pendienteSync, "0"),
    };
};

// ---- local_cajas --------------------------------------------------------------------------------

struct LocalCaja {
    QString id;
    qint64 montoInicial = 0;
    // These three amounts and cerradaEn have no default, so they are NULL until a write fills
    // them. The value of diferencia is stored on its own: nothing here recomputes it when either
    // final amount changes.
    std::optional<qint64> montoFinalDeclarado;
    std::optional<qint64> montoFinalCalculado;
    std::optional<qint64> diferencia;
    QString estado;
    QString deviceId;
    std::optional<QString> nombreDispositivo;
    // SqlValue turns instants into whole Unix seconds, so 10:00:00.750 reads back as 10:00:00. A
    // row built in code with milliseconds therefore does not equal its stored copy.
    QDateTime ocurridaEn;
    std::optional<QDateTime> cerradaEn;
    bool pendienteSync = false;
};

// Slots are independent: an update that sets montoFinalDeclarado leaves montoFinalCalculado,
// diferencia and estado alone. Values that belong together should be filled in one companion, so
// that one statement writes them.
struct LocalCajasCompanion {
    using Row = LocalCaja;
    Value<QString> id{};
    Value<qint64> montoInicial{};
    Value<std::optional<qint64>> montoFinalDeclarado{};
    Value<std::optional<qint64>> montoFinalCalculado{};
    Value<std::optional<qint64>> diferencia{};
    Value<QString> estado{};
    Value<QString> deviceId{};
    Value<std::optional<QString>> nombreDispositivo{};
    Value<QDateTime> ocurridaEn{};
    Value<std::optional<QDateTime>> cerradaEn{};
    Value<bool> pendienteSync{};
    Value<qint64> rowid{};

    // The caller must choose the starting estado: this table gives it no default, unlike
    // operaciones_pendientes.
    static LocalCajasCompanion insert(QString id, qint64 montoInicial, QString estado, QString deviceId,
                                      QDateTime ocurridaEn)
    {
        return insert(std::move(id), montoInicial, std::move(estado), std::move(deviceId), std::move(ocurridaEn),
                      LocalCajasCompanion());
    }
    // The strings estado and deviceId stand side by side, so a swap compiles. The nullable
    // nombreDispositivo is not a parameter and comes in through rest.
    static LocalCajasCompanion insert(QString id, qint64 montoInicial, QString estado, QString deviceId,
                                      QDateTime ocurridaEn, LocalCajasCompanion rest)
    {
        rest.id = std::move(id);
        rest.montoInicial = montoInicial;
        rest.estado = std::move(estado);
        rest.deviceId = std::move(deviceId);
        rest.ocurridaEn = std::move(ocurridaEn);
        return rest;
    }
};

template <>
struct TableOf<LocalCaja> {
    using R = LocalCaja;
    using C = LocalCajasCompanion;
    static constexpr const char* name = "local_cajas";
    static constexpr const char* key = "id";
    static constexpr const char* rowClass = "LocalCaja";
    static constexpr const char* companionClass = "LocalCajasCompanion";
    // Only pendiente_sync has a default. An omitted final amount becomes NULL and not 0, so
    // readers can tell that it was not recorded.
    static constexpr auto columns = std::tuple{
        col("id", "id", &R::id, &C::id),
        col("monto_inicial", "montoInicial", &R::montoInicial, &C::montoInicial),
        col("monto_final_declarado", "montoFinalDeclarado", &R::montoFinalDeclarado, &C::montoFinalDeclarado),
        col("monto_final_calculado", "montoFinalCalculado", &R::montoFinalCalculado, &C::montoFinalCalculado),
        col("diferencia", "diferencia", &R::diferencia, &C::diferencia),
        col("estado", "estado", &R::estado, &C::estado),
        col("device_id", "deviceId", &R::deviceId, &C::deviceId),
        col("nombre_dispositivo", "nombreDispositivo", &R::nombreDispositivo, &C::nombreDispositivo),
        col("ocurrida_en", "ocurridaEn", &R::ocurridaEn, &C::ocurridaEn),
        col("cerrada_en", "cerradaEn", &R::cerradaEn, &C::cerradaEn),
        col("pendiente_sync", "pendienteSync", &R::pendienteSync, &C::pendienteSync, "0"),
    };
};

// ---- local_caja_movimientos ---------------------------------------------------------------------

struct LocalCajaMovimiento {
    QString id;
    QString cajaId;
    QString tipo;
    qint64 monto = 0;
    // Not nullable and without a default, so a movement with no note needs an empty string passed
    // to insert.
    QString nota;
    QDateTime ocurridaEn;
    bool pendienteSync = false;
};

// An insert that fills the slots by hand instead of using the helpers must set six of them: only
// pendienteSync has a default and rowid is left to SQLite.
struct LocalCajaMovimientosCompanion {
    using Row = LocalCajaMovimiento;
    Value<QString> id{};
    Value<QString> cajaId{};
    Value<QString> tipo{};
    Value<qint64> monto{};
    Value<QString> nota{};
    Value<QDateTime> ocurridaEn{};
    Value<bool> pendienteSync{};
    Value<qint64> rowid{};

    static LocalCajaMovimientosCompanion insert(QString id, QString cajaId, QString tipo, qint64 monto, QString nota,
                                                QDateTime ocurridaEn)
    {
        return insert(std::move(id), std::move(cajaId), std::move(tipo), monto, std::move(nota),
                      std::move(ocurridaEn), LocalCajaMovimientosCompanion());
    }
    // Here rest can contribute only pendienteSync and rowid, since its other slots are all
    // overwritten below.
    static LocalCajaMovimientosCompanion insert(QString id, QString cajaId, QString tipo, qint64 monto, QString nota,
                                                QDateTime ocurridaEn, LocalCajaMovimientosCompanion rest)
    {
        rest.id = std::move(id);
        rest.cajaId = std::move(cajaId);
        rest.tipo = std::move(tipo);
        rest.monto = monto;
        rest.nota = std::move(nota);
        rest.ocurridaEn = std::move(ocurridaEn);
        return rest;
    }
};

template <>
struct TableOf<LocalCajaMovimiento> {
    using R = LocalCajaMovimiento;
    using C = LocalCajaMovimientosCompanion;
    static constexpr const char* name = "local_caja_movimientos";
    static constexpr const char* key = "id";
    static constexpr const char* rowClass = "LocalCajaMovimiento";
    static constexpr const char* companionClass = "LocalCajaMovimientosCompanion";
    static constexpr auto columns = std::tuple{
        col("id", "id", &R::id, &C::id),
        col("caja_id", "cajaId", &R::cajaId, &C::cajaId),
        col("tipo", "tipo", &R::tipo, &C::tipo),
        col("monto", "monto", &R::monto, &C::monto),
        col("nota", "nota", &R::nota, &C::nota),
        col("ocurrida_en", "ocurridaEn", &R::ocurridaEn, &C::ocurridaEn),
        col("pendiente_sync", "pendienteSync", &R::pendienteSync, &C::pendienteSync, "0"),
    };
};

// ---- local_ventas -------------------------------------------------------------------------------

struct LocalVenta {
    QString id;
    // Nullable and not asked for by insert, so a sale can be stored before it has a number.
    // Readers must handle the empty case.
    std::optional<qint64> numero;
    std::optional<QString> clienteId;
    QString formaPago;
    QString tipoComprobante;
    // Three separate columns: changing descuento in an update leaves total as stored, so write the
    // amounts that depend on each other together.
    qint64 subtotal = 0;
    qint64 descuento = 0;
    qint64 total = 0;
    std::optional<QString> deviceId;
    QDateTime ocurridaEn;
    bool pendienteSync = false;
};

// A number can be added to a stored sale with a companion that fills only numero: at 42, one
// column is written and the amounts are untouched.
struct LocalVentasCompanion {
    using Row = LocalVenta;
    Value<QString> id{};
    Value<std::optional<qint64>> numero{};
    Value<std::optional<QString>> clienteId{};
    Value<QString> formaPago{};
    Value<QString> tipoComprobante{};
    Value<qint64> subtotal{};
    Value<qint64> descuento{};
    Value<qint64> total{};
    Value<std::optional<QString>> deviceId{};
    Value<QDateTime> ocurridaEn{};
    Value<bool> pendienteSync{};
    Value<qint64> rowid{};

    // The amounts arrive side by side with one type: 1000, 100, 900 means subtotal 1000, descuento
    // 100 and total 900, and any other order compiles as well.
    static LocalVentasCompanion insert(QString id, QString formaPago, QString tipoComprobante, qint64 subtotal,
                                       qint64 descuento, qint64 total, QDateTime ocurridaEn)
    {
        return insert(std::move(id), std::move(formaPago), std::move(tipoComprobante), subtotal, descuento, total,
                      std::move(ocurridaEn), LocalVentasCompanion());
    }
    // The nullable numero, clienteId and deviceId come in through rest. The seven named slots are
    // assigned afterwards and so replace whatever rest held in them.
    static LocalVentasCompanion insert(QString id, QString formaPago, QString tipoComprobante, qint64 subtotal,
                                       qint64 descuento, qint64 total, QDateTime ocurridaEn, LocalVentasCompanion rest)
    {
        rest.id = std::move(id);
        rest.formaPago = std::move(formaPago);
        rest.tipoComprobante = std::move(tipoComprobante);
        rest.subtotal = subtotal;
        rest.descuento = descuento;
        rest.total = total;
        rest.ocurridaEn = std::move(ocurridaEn);
        return rest;
    }
};

// Here device_id is nullable, while local_cajas requires it. The member types follow: an optional
// string on this side, a plain one there.
template <>
struct TableOf<LocalVenta> {
    using R = LocalVenta;
    using C = LocalVentasCompanion;
    static constexpr const char* name = "local_ventas";
    static constexpr const char* key = "id";
    static constexpr const char* rowClass = "LocalVenta";
    static constexpr const char* companionClass = "LocalVentasCompanion";
    static constexpr auto columns = std::tuple{
        col("id", "id", &R::id, &C::id),
        col("numero", "numero", &R::numero, &C::numero),
        col("cliente_id", "clienteId", &R::clienteId, &C::clienteId),
        col("forma_pago", "formaPago", &R::formaPago, &C::formaPago),
        col("tipo_comprobante", "tipoComprobante", &R::tipoComprobante, &C::tipoComprobante),
        col("subtotal", "subtotal", &R::subtotal, &C::subtotal),
        col("descuento", "descuento", &R::descuento, &C::descuento),
        col("total", "total", &R::total, &C::total),
        col("device_id", "deviceId", &R::deviceId, &C::deviceId),
        col("ocurrida_en", "ocurridaEn", &R::ocurridaEn, &C::ocurridaEn),
        col("pendiente_sync", "pendienteSync", &R::pendienteSync, &C::pendienteSync, "0"),
    };
};

// ---- local_venta_items --------------------------------------------------------------------------

struct LocalVentaItem {
    QString id;
    QString ventaId;
    QString articuloId;
    qint64 cantidad = 0;
    qint64 precioUnitario = 0;
    // Stored, not derived: an update of cantidad or precioUnitario leaves it as it was.
    qint64 subtotal = 0;
};

// This table has no sync flag, no nullable column and no default, so an insert needs every slot
// except rowid.
struct LocalVentaItemsCompanion {
    using Row = LocalVentaItem;
    Value<QString> id{};
    Value<QString> ventaId{};
    Value<QString> articuloId{};
    Value<qint64> cantidad{};
    Value<qint64> precioUnitario{};
    Value<qint64> subtotal{};
    Value<qint64> rowid{};

    // There is no overload with rest because the parameters already cover all the described
    // columns.
    static LocalVentaItemsCompanion insert(QString id, QString ventaId, QString articuloId, qint64 cantidad,
                                           qint64 precioUnitario, qint64 subtotal)
    {
        // The braces fill the slots by position, so this list must follow their order of
        // declaration. Declaring cantidad after precioUnitario would swap the two values without a
        // compile error. The last {} leaves rowid absent.
        return {std::move(id), std::move(ventaId), std::move(articuloId), cantidad, precioUnitario, subtotal, {}};
    }
};

template <>
struct TableOf<LocalVentaItem> {
    using R = LocalVentaItem;
    using C = LocalVentaItemsCompanion;
    static constexpr const char* name = "local_venta_items";
    static constexpr const char* key = "id";
    static constexpr const char* rowClass = "LocalVentaItem";
    static constexpr const char* companionClass = "LocalVentaItemsCompanion";
    static constexpr auto columns = std::tuple{
        col("id", "id", &R::id, &C::id),
        col("venta_id", "ventaId", &R::ventaId, &C::ventaId),
        col("articulo_id", "articuloId", &R::articuloId, &C::articuloId),
        col("cantidad", "cantidad", &R::cantidad, &C::cantidad),
        col("precio_unitario", "precioUnitario", &R::precioUnitario, &C::precioUnitario),
        col("subtotal", "subtotal", &R::subtotal, &C::subtotal),
    };
};

// ---- sync_queue_items (read only: nothing in the application writes it) ----------------------------

struct SyncQueueItem {
    qint64 id = 0;
    QString tabla;
    QString entidadId;
    QString payload;
    QDateTime creadoEn;
    qint64 intentos = 0;
};

// Without a companion there is no C alias and no companionClass, and nullptr stands where a slot
// pointer would be. Code generic over TableOf must not ask for those names when it handles this
// table.
template <>
struct TableOf<SyncQueueItem> {
    using R = SyncQueueItem;
    static constexpr const char* name = "sync_queue_items";
    static constexpr const char* key = "id";
    static constexpr const char* rowClass = "SyncQueueItem";
    // The id entry spells out its Col type, with NoCompanion as the companion type, because there
    // is no slot to point to.
    static constexpr auto columns = std::tuple{
        Col<R, NoCompanion, qint64>{"id", "id", &R::id, nullptr, nullptr, true},
        col("tabla", "tabla", &R::tabla, nullptr),
        col("entidad_id", "entidadId", &R::entidadId, nullptr),
        col("payload", "payload", &R::payload, nullptr),
        col("creado_en", "creadoEn", &R::creadoEn, nullptr, kNowDefault),
        col("intentos", "intentos", &R::intentos, nullptr, "0"),
    };
};

// ---- operaciones_pendientes ---------------------------------------------------------------------

struct OperacionesPendiente {
    // SQLite numbers automatic keys from 1 in an empty table, so the initial 0 marks a row built
    // in code.
    qint64 id = 0;
    QString tipoOperacion;
    QString entidadLocalId;
    QString payload;
    // The caller supplies ocurridaEn, while creadaEn has a column default, so the two can differ
    // within one row.
    QDateTime ocurridaEn;
    QDateTime creadaEn;
    // Insert leaves it at the default 0; counting up takes an explicit write.
    qint64 intentos = 0;
    std::optional<QString> ultimoError;
    QString estado;
};

// No rowid slot: the integer key is the row id.
struct OperacionesPendientesCompanion {
    using Row = OperacionesPendiente;
    // Leave it absent on insert so that the database assigns the key, which
    // SqlConnection::lastInsertRowId then returns. For an update it belongs to the stored row.
    Value<qint64> id{};
    Value<QString> tipoOperacion{};
    Value<QString> entidadLocalId{};
    Value<QString> payload{};
    Value<QDateTime> ocurridaEn{};
    Value<QDateTime> creadaEn{};
    Value<qint64> intentos{};
    Value<std::optional<QString>> ultimoError{};
    Value<QString> estado{};

    // The defaults complete the row: estado becomes 'pendiente', intentos 0 and ultimoError NULL,
    // and the key is assigned by the database.
    static OperacionesPendientesCompanion insert(QString tipoOperacion, QString entidadLocalId, QString payload,
                                                 QDateTime ocurridaEn)
    {
        return insert(std::move(tipoOperacion), std::move(entidadLocalId), std::move(payload), std::move(ocurridaEn),
                      OperacionesPendientesCompanion());
    }
    // Unlike the helpers of the text-keyed tables, this one does not set id: an id already in rest
    // is kept and takes the place of an assigned one.
    static OperacionesPendientesCompanion insert(QString tipoOperacion, QString entidadLocalId, QString payload,
                                                 QDateTime ocurridaEn, OperacionesPendientesCompanion rest)
    {
        rest.tipoOperacion = std::move(tipoOperacion);
        rest.entidadLocalId = std::move(entidadLocalId);
        rest.payload = std::move(payload);
        rest.ocurridaEn = std::move(ocurridaEn);
        return rest;
    }
};

template <>
struct TableOf<OperacionesPendiente> {
    using R = OperacionesPendiente;
    using C = OperacionesPendientesCompanion;
    static constexpr const char* name = "operaciones_pendientes";
    static constexpr const char* key = "id";
    static constexpr const char* rowClass = "OperacionesPendiente";
    static constexpr const char* companionClass = "OperacionesPendientesCompanion";
    // Using autoIncrementKey instead of col sets this key apart from the text keys, which an
    // insert has to supply.
    static constexpr auto columns = std::tuple{
        autoIncrementKey("id", "id", &R::id, &C::id),
        col("tipo_operacion", "tipoOperacion", &R::tipoOperacion, &C::tipoOperacion),
        col("entidad_local_id", "entidadLocalId", &R::entidadLocalId, &C::entidadLocalId),
        col("payload", "payload", &R::payload, &C::payload),
        col("ocurrida_en", "ocurridaEn", &R::ocurridaEn, &C::ocurridaEn),
        col("creada_en", "creadaEn", &R::creadaEn, &C::creadaEn, kNowDefault),
        col("intentos", "intentos", &R::intentos, &C::intentos, "0"),
        col("ultimo_error", "ultimoError", &R::ultimoError, &C::ultimoError),
        col("estado", "estado", &R::estado, &C::estado, "'pendiente'"),
    };
};

// ---- sync_meta ----------------------------------------------------------------------------------

struct SyncMetaData {
    // As the key it is unique, so there is one valor per clave, and storing a new valor for a
    // known clave means replacing or updating that row.
    QString clave;
    // Text only: a number or an instant has to be converted by the code that writes it and parsed
    // by the code that reads it.
    QString valor;
};

struct SyncMetaCompanion {
    using Row = SyncMetaData;
    Value<QString> clave{};
    Value<QString> valor{};
    Value<qint64> rowid{};

    static SyncMetaCompanion insert(QString clave, QString valor)
    {
        // Filled by position: clave, valor, then an absent rowid. Both values are strings, so
        // reordering the slots would swap them unnoticed.
        return {std::move(clave), std::move(valor), {}};
    }
};

template <>
struct TableOf<SyncMetaData> {
    using R = SyncMetaData;
    using C = SyncMetaCompanion;
    static constexpr const char* name = "sync_meta";
    // The one table here whose key is not id: generic code must take the key column from this
    // constant.
    static constexpr const char* key = "clave";
    static constexpr const char* rowClass = "SyncMetaData";
    static constexpr const char* companionClass = "SyncMetaCompanion";
    static constexpr auto columns = std::tuple{
        col("clave", "clave", &R::clave, &C::clave),
        col("valor", "valor", &R::valor, &C::valor),
    };
};

// ---- intentos_de_venta --------------------------------------------------------------------------

// A sale written before its first request leaves, so that no way out loses it. "enviada": its
// request may have reached the server, so it is queued when the database next opens; "en_carrito":
// the server did not take it (a refusal that keeps it, a 401), so it goes back to the cart.
struct IntentoDeVentaGuardado {
    QString id;
    QString cuerpo;
    QString carrito;
    QString formaPago;
    std::optional<QString> referenciaPoint;
    // Empty in a row built in code, which is neither of the two states; the 'enviada' default
    // exists only in the column.
    QString estado;
    QDateTime ocurridaEn;
};

// There is no insert helper, so slots are filled by name. An insert must set id, cuerpo, carrito,
// formaPago and ocurridaEn, which are neither nullable nor defaulted; referenciaPoint may stay
// absent and becomes NULL.
struct IntentosDeVentaCompanion {
    using Row = IntentoDeVentaGuardado;
    Value<QString> id{};
    Value<QString> cuerpo{};
    Value<QString> carrito{};
    Value<QString> formaPago{};
    Value<std::optional<QString>> referenciaPoint{};
    // Sending a sale back to the cart takes one filled slot, estado as 'en_carrito'; cuerpo and
    // carrito stay as saved.
    Value<QString> estado{};
    Value<QDateTime> ocurridaEn{};
    Value<qint64> rowid{};
};

template <>
struct TableOf<IntentoDeVentaGuardado> {
    using R = IntentoDeVentaGuardado;
    using C = IntentosDeVentaCompanion;
    static constexpr const char* name = "intentos_de_venta";
    static constexpr const char* key = "id";
    static constexpr const char* rowClass = "IntentoDeVentaGuardado";
    static constexpr const char* companionClass = "IntentosDeVentaCompanion";
    // An insert that omits estado counts as a sale whose request may have arrived. With
    // 'en_carrito' as the default, such a sale would return to the cart and could be charged
    // twice.
    static constexpr auto columns = std::tuple{
        col("id", "id", &R::id, &C::id),
        col("cuerpo", "cuerpo", &R::cuerpo, &C::cuerpo),
        col("carrito", "carrito", &R::carrito, &C::carrito),
        col("forma_pago", "formaPago", &R::formaPago, &C::formaPago),
        col("referencia_point", "referenciaPoint", &R::referenciaPoint, &C::referenciaPoint),
        col("estado", "estado", &R::estado, &C::estado, "'enviada'"),
        col("ocurrida_en", "ocurridaEn", &R::ocurridaEn, &C::ocurridaEn),
    };
};
