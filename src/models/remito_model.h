#pragma once

#include "core/network/json.h"
#include "models/articulo_model.h"

#include <QDateTime>
#include <QList>
#include <QRgb>
#include <QString>
#include <optional>

// One line of a delivery note as the server priced it. Amounts in cents.
struct RemitoItemModel {
    QString articuloDescripcion;
    qint64 cantidad = 0;
    qint64 precioUnitario = 0;
    qint64 subtotal = 0;

    static RemitoItemModel fromJson(const Json& j);
};

// A delivery note: goods that left the shop before being charged. Numbered and priced by the
// server; later converted into a sale or cancelled.
struct RemitoModel {
    QString id;
    qint64 numero = 0;
    qint64 total = 0;
    QString estado = QStringLiteral("vigente");
    std::optional<QDateTime> createdAt; // local time
    std::optional<QString> clienteNombre;
    std::optional<QString> vendedorNombre;
    std::optional<QString> motivoAnulacion;
    std::optional<QList<RemitoItemModel>> items; // none when the answer had no list

    static RemitoModel fromJson(const Json& j);

    bool estaVigente() const { return estado == QLatin1String("vigente"); }
    bool estaConvertido() const { return estado == QLatin1String("convertido"); }
    bool estaAnulado() const { return estado == QLatin1String("anulado"); }

    // "Vigente", "Convertido", "Anulado"; any other value as it came.
    static QString etiquetaEstado(const QString& estado);
    // The list row's colour; an unknown state looks open there.
    static QRgb colorDeFila(const QString& estado);
    // The detail chip's colour; an unknown state looks alarming there.
    static QRgb colorDeChip(const QString& estado);
};

// A line the delivery-note form is preparing: an article and a whole quantity above zero.
class ItemCantidadDraft {
public:
    // Throws std::invalid_argument for a quantity below 1.
    ItemCantidadDraft(ArticuloModel articulo, qint64 cantidad);

    const ArticuloModel& articulo() const { return _articulo; }
    qint64 cantidad() const { return _cantidad; }
    // The estimate shown before saving; the server prices the note itself.
    qint64 importe() const { return _articulo.precioVigente * _cantidad; }
    ItemCantidadDraft conCantidad(qint64 cantidad) const { return {_articulo, cantidad}; }

    // A typed quantity: trimmed, a whole number above zero; none otherwise.
    static std::optional<qint64> leerCantidad(const QString& texto);

private:
    ArticuloModel _articulo;
    qint64 _cantidad;
};
