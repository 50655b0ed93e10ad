#pragma once

// Readers shared by the catalogue, customer and sale models, on top of the strict readers of
// core/network/json.h. Each throws FormatoError naming the key when the value has the wrong type.

#include "core/network/json.h"

#include <QDateTime>
#include <optional>

namespace lectura {

// How a parsed ISO-8601 instant is kept.
enum class Zona {
    comoVino, // no zone: local time; with a zone: UTC
    local,    // converted to local time
};

// ISO-8601 text as an instant; none when it does not parse.
std::optional<QDateTime> parsearIso(const QString& texto);

// ISO-8601 text; absent or null gives none; another type or a malformed text fails.
std::optional<QDateTime> optionalFechaHora(const Json& object, const char* key, Zona zona);
QDateTime requireFechaHora(const Json& object, const char* key, Zona zona);

// Any number, truncated toward zero; absent or null gives none.
std::optional<qint64> optionalTruncado(const Json& object, const char* key);

// The largest amount, in cents and of either sign, that a reader accepts: ten trillion pesos.
// Far beyond any shop, yet a hundred times it still fits in 64 bits and it is exact as a double,
// so totals, discounts and their display cannot wrap around.
inline constexpr qint64 kMontoMaximo = 1'000'000'000'000'000;

// An amount in cents: a whole number within ±kMontoMaximo; another type or a larger amount fails.
qint64 requireMonto(const Json& object, const char* key);
// An amount in cents written as any number, truncated toward zero, within ±kMontoMaximo; absent
// or null gives none.
std::optional<qint64> optionalMontoTruncado(const Json& object, const char* key);

// A VAT rate: the value written as text and read as a decimal number with a point; 21 when the
// value is missing or its text does not parse.
double alicuota(const Json* value);

// The object under `key`; absent, null or another type fails.
const Json& requireObjeto(const Json& object, const char* key);

// The text under `key` of the object under `outer`; none when `outer` is absent or null.
std::optional<QString> optionalTextoDe(const Json& object, const char* outer, const char* key);

} // namespace lectura
