/*
 * Adds dates, truncated numbers, bounded amounts, VAT rates and nested objects to the basic JSON
 * readers. The optional and required date readers share one parser, and both amount readers share
 * one range check, so each pair applies the same rules. Failures go through json::fail with the
 * key at fault, except in the VAT rate, which falls back to a default, and in the plain ISO
 * parser, which gives none.
 */
#include "models/lectura_json.h"

#include "core/formato/formato.h"

#include <cmath>
#include <limits>

namespace lectura {

namespace {
QDateTime parsear(const QString& texto, const char* key, Zona zona)
{
    const auto leida = parsearIso(texto);
    // The dereference below relies on json::fail throwing and not returning.
    if (!leida)
        json::fail(key, "una fecha ISO-8601");
    const QDateTime& d = *leida;
    if (zona == Zona::local)
        return d.toLocalTime();
    // A text with no zone parses as local time and stays so. One with an offset moves to UTC:
    // 10:00-03:00 becomes 13:00 UTC.
    return d.timeSpec() == Qt::LocalTime ? d : d.toUTC();
}
} // namespace

std::optional<QDateTime> parsearIso(const QString& texto)
{
    QDateTime d = QDateTime::fromString(texto, Qt::ISODateWithMs);
    if (!d.isValid())
        d = QDateTime::fromString(texto, Qt::ISODate);
    return d.isValid() ? std::optional<QDateTime>(d) : std::nullopt;
}

std::optional<QDateTime> optionalFechaHora(const Json& object, const char* key, Zona zona)
{
    const auto texto = json::optionalString(object, key);
    if (!texto)
        return std::nullopt;
    return parsear(*texto, key, zona);
}

QDateTime requireFechaHora(const Json& object, const char* key, Zona zona)
{
    return parsear(json::requireString(object, key), key, zona);
}

std::optional<qint64> optionalTruncado(const Json& object, const char* key)
{
    const Json* v = json::member(object, key);
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_number())
        json::fail(key, "un número");
    // Integers skip the route through double, which would lose digits above 2^53.
    if (json::isInteger(*v))
        return v->get<qint64>();
    // Drops the fraction toward zero: 12.7 gives 12 and -12.7 gives -12.
    const double d = std::trunc(v->get<double>());
    // Beyond the range of a 64-bit integer the value has no sensible integer form.
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
        json::fail(key, "un número");
    return qint64(d);
}

namespace {
qint64 acotado(qint64 monto, const char* key)
{
    if (monto < -kMontoMaximo || monto > kMontoMaximo) {
        // The limit is in cents, hence the division by 100 for display. The bytes need a named
        // variable because json::fail receives a bare pointer into them.
        const QByteArray esperado = (QStringLiteral("un importe de hasta ") + pesos(kMontoMaximo / 100.0)).toUtf8();
        json::fail(key, esperado.constData());
    }
    return monto;
}
} // namespace

qint64 requireMonto(const Json& object, const char* key)
{
    return acotado(json::requireInt(object, key), key);
}

std::optional<qint64> optionalMontoTruncado(const Json& object, const char* key)
{
    const auto monto = optionalTruncado(object, key);
    // The limit applies after truncation, so a fraction just past it is dropped and the amount
    // accepted.
    return monto ? std::optional<qint64>(acotado(*monto, key)) : std::nullopt;
}

double alicuota(const Json* value)
{
    const QString texto = value ? json::textOf(*value) : QStringLiteral("21");
    bool ok = false;
    const double d = texto.toDouble(&ok);
    return ok && std::isfinite(d) ? d : 21.0;
}

const Json& requireObjeto(const Json& object, const char* key)
{
    const Json* v = json::member(object, key);
    if (!v || !v->is_object())
        json::fail(key, "un objeto");
    return *v;
}

std::optional<QString> optionalTextoDe(const Json& object, const char* outer, const char* key)
{
    const Json* o = json::member(object, outer);
    if (!o || o->is_null())
        return std::nullopt;
    // An outer value that is not an object fails under its own key.
    return json::optionalString(json::requireObject(*o, outer), key);
}

} // namespace lectura
