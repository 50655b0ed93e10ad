/*
 * Parses delivery notes and their lines, maps a note's state to a text and colours, and guards the
 * quantities of lines still being prepared. The state is kept as free text, so each mapping has
 * its own fallback for a value it does not know. For draft lines, leerCantidad() answers bad input
 * with none while the constructor throws, so typed text should pass through the first before it
 * reaches the second.
 */
#include "models/remito_model.h"

#include "models/lectura_json.h"

#include <stdexcept>

namespace {
// Opaque colours in the 0xAARRGGBB layout of QRgb.
constexpr QRgb kVerde = 0xFF3D9E7A;
constexpr QRgb kConvertido = 0xFF1E9E6F;
constexpr QRgb kRojo = 0xFFE0505F;
} // namespace

RemitoItemModel RemitoItemModel::fromJson(const Json& j)
{
    json::requireObject(j, "item");
    RemitoItemModel i;
    i.articuloDescripcion = json::requireString(lectura::requireObjeto(j, "articulo"), "descripcion");
    i.cantidad = json::requireInt(j, "cantidad");
    i.precioUnitario = json::requireInt(j, "precio_unitario");
    i.subtotal = json::requireInt(j, "subtotal");
    return i;
}

RemitoModel RemitoModel::fromJson(const Json& j)
{
    json::requireObject(j, "remito");
    RemitoModel r;
    r.id = json::requireString(j, "id");
    r.numero = json::requireInt(j, "numero");
    r.total = json::requireInt(j, "total");
    // A note without estado keeps the default "vigente".
    if (auto estado = json::optionalString(j, "estado"))
        r.estado = *estado;
    r.createdAt = lectura::optionalFechaHora(j, "created_at", lectura::Zona::local);
    r.clienteNombre = lectura::optionalTextoDe(j, "cliente", "nombre");
    r.vendedorNombre = lectura::optionalTextoDe(j, "vendedor", "name");
    r.motivoAnulacion = json::optionalString(j, "motivo_anulacion");
    if (const Json* items = json::optionalArray(j, "items")) {
        QList<RemitoItemModel> lineas;
        for (const Json& item : *items)
            lineas.append(RemitoItemModel::fromJson(item));
        r.items = std::move(lineas);
    }
    // Checked, not kept.
    json::optionalInt(j, "subtotal");
    json::optionalInt(j, "descuento");
    json::optionalString(j, "venta_id");
    lectura::optionalFechaHora(j, "anulado_at", lectura::Zona::local);
    return r;
}

QString RemitoModel::etiquetaEstado(const QString& estado)
{
    if (estado == QLatin1String("vigente"))
        return QStringLiteral("Vigente");
    if (estado == QLatin1String("convertido"))
        return QStringLiteral("Convertido");
    if (estado == QLatin1String("anulado"))
        return QStringLiteral("Anulado");
    return estado;
}

QRgb RemitoModel::colorDeFila(const QString& estado)
{
    if (estado == QLatin1String("convertido"))
        return kConvertido;
    if (estado == QLatin1String("anulado"))
        return kRojo;
    return kVerde;
}

// Tests "vigente" explicitly, unlike colorDeFila(), so that red is left for cancelled and unknown
// states alike. A state such as "pendiente" is green in the list and red in the chip.
QRgb RemitoModel::colorDeChip(const QString& estado)
{
    if (estado == QLatin1String("vigente"))
        return kVerde;
    if (estado == QLatin1String("convertido"))
        return kConvertido;
    return kRojo;
}

// The check sits in the constructor so that conCantidad(), which builds a new line, enforces it
// too.
ItemCantidadDraft::ItemCantidadDraft(ArticuloModel articulo, qint64 cantidad)
    : _articulo(std::move(articulo)), _cantidad(cantidad)
{
    if (cantidad < 1)
        throw std::invalid_argument("la cantidad de una línea debe ser mayor que cero");
}

std::optional<qint64> ItemCantidadDraft::leerCantidad(const QString& texto)
{
    bool ok = false;
    // toLongLong() clears ok for empty text, decimals and numbers beyond 64 bits. So " 12 " gives
    // 12, "" and "1.5" fail here, and "0" is refused by the lower bound.
    const qint64 n = texto.trimmed().toLongLong(&ok);
    if (!ok || n < 1)
        return std::nullopt;
    return n;
}
