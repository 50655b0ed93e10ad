#pragma once

// JSON as the server wrote it. Qt's reader turns 1500.0 into 1500; the readers of server
// answers must tell a whole number from a number written with a fraction, so we keep
// nlohmann's representation, which does. Ordered, so key order survives (queue payloads).

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <limits>
#include <optional>
#include <stdexcept>

using Json = nlohmann::ordered_json;

// A server answer (or stored JSON) of the wrong shape.
class FormatoError : public std::runtime_error {
public:
    explicit FormatoError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

namespace json {

// Parses text; throws FormatoError when it is not JSON or nests a few hundred levels deep.
Json parse(const QByteArray& text);
// Compact text.
QByteArray dump(const Json& value);

inline QString str(const Json& stringValue) { return QString::fromStdString(stringValue.get<std::string>()); }
inline Json of(const QString& text) { return Json(text.toStdString()); }
Json of(const QStringList& list);

// A JSON number written without fraction or exponent, within a 64-bit signed integer.
inline bool isInteger(const Json& v)
{
    return v.is_number_integer() && !(v.is_number_unsigned() && v.get<quint64>() > quint64(std::numeric_limits<qint64>::max()));
}

// The member, or nullptr when absent. Throws when `object` is not an object.
const Json* member(const Json& object, const char* key);

// Throws the FormatoError of a member `key` that should have been `expected` ("un texto", ...).
[[noreturn]] void fail(const char* key, const char* expected);

// Strict readers of one member; they throw FormatoError naming the key.
const Json& requireObject(const Json& value, const char* what);
QString requireString(const Json& object, const char* key);
std::optional<QString> optionalString(const Json& object, const char* key); // absent or null: none
qint64 requireInt(const Json& object, const char* key);
std::optional<qint64> optionalInt(const Json& object, const char* key);     // absent or null: none
double requireNumber(const Json& object, const char* key);
bool requireBool(const Json& object, const char* key);
std::optional<bool> optionalBool(const Json& object, const char* key);
const Json& requireArray(const Json& object, const char* key);
const Json* optionalArray(const Json& object, const char* key); // absent or null: nullptr

// The text form of any value: a string as it is, anything else as JSON text.
QString textOf(const Json& value);

// The "saldo" of a payment's answer when it is a whole number. The money moved already once the
// server accepted it: a strange answer leaves the balance unknown, never the payment failed.
std::optional<qint64> saldoInformado(const Json& answer);

} // namespace json
