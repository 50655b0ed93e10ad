/*
 * Parses and writes JSON text and reads typed members out of server answers. The readers look a
 * member up through member(), check its JSON type and convert it; a wrong type ends in fail(),
 * which names the key in a FormatoError. Required readers go through present(), which also refuses
 * an absent key, while optional ones treat absent and null alike. No conversion between types is
 * attempted, so the text "5" is not accepted as a number.
 */
#include "core/network/json.h"

namespace json {

void fail(const char* key, const char* expected)
{
    throw FormatoError(QStringLiteral("Respuesta inválida del servidor: \"%1\" debería ser %2.")
                           .arg(QString::fromUtf8(key), QString::fromUtf8(expected)));
}

namespace {
// Far deeper than anything the API writes. Copies, dumps and the readers of answers walk a
// value recursively, so a deeper one is refused before it is built instead of overflowing
// the stack later.
constexpr int kMaxDepth = 256;

// Whether arrays and objects nest deeper than kMaxDepth, counted outside strings. One cheap
// pass: a small fraction of the parse itself for a large flat answer.
bool nestsTooDeep(const QByteArray& text)
{
    // Brackets inside strings must not count: for ["[["] the depth reaches 1, not 3. Comparing
    // single bytes is enough because the bytes of a multi-byte UTF-8 character are never equal to
    // these ASCII signs.
    int depth = 0;
    bool inString = false;
    for (const char *p = text.constBegin(), *end = text.constEnd(); p != end; ++p) {
        const char c = *p;
        if (inString) {
            // Skips the escaped character, so the quote in \" does not end the string. A text
            // ending in a backslash stops here, before the loop could step past the end.
            if (c == '\\') {
                if (++p == end)
                    break;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // 256 open levels pass; the 257th is refused.
            if (++depth > kMaxDepth)
                return true;
        } else if (c == ']' || c == '}') {
            // Stray closers may take the count below zero. That does no harm, since the parser
            // stops with an error at the first of them.
            --depth;
        }
    }
    return false;
}

// A member that is present but null is returned as it is; the caller's type check then refuses it
// with the same message as an absent one.
const Json& present(const Json& object, const char* key, const char* expected)
{
    const Json* v = member(object, key);
    if (!v)
        fail(key, expected);
    return *v;
}
} // namespace

Json parse(const QByteArray& text)
{
    const auto notJson = [] { return FormatoError(QStringLiteral("Respuesta inválida del servidor: no es JSON.")); };
    if (nestsTooDeep(text))
        throw notJson();
    try {
        // The whole text must be one JSON value: empty text or anything but whitespace after the
        // value throws, and the library's exception is turned into a FormatoError.
        return Json::parse(text.constBegin(), text.constEnd());
    } catch (const Json::exception&) {
        throw notJson();
    }
}

QByteArray dump(const Json& value)
{
    // Writes without indentation and keeps non-ASCII characters as UTF-8. Invalid UTF-8 in a
    // string is replaced by U+FFFD; the default handler would throw.
    return QByteArray::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

Json of(const QStringList& list)
{
    Json a = Json::array();
    for (const auto& s : list)
        a.push_back(s.toStdString());
    return a;
}

const Json* member(const Json& object, const char* key)
{
    if (!object.is_object())
        throw FormatoError(QStringLiteral("Respuesta inválida del servidor: se esperaba un objeto."));
    auto it = object.find(key);
    // The pointer refers into `object`, so it is valid only while that value lives and is not
    // modified. A null member gives a non-null pointer, which is why the optional readers test
    // is_null() as well.
    return it == object.end() ? nullptr : &*it;
}

const Json& requireObject(const Json& value, const char* what)
{
    if (!value.is_object())
        fail(what, "un objeto");
    return value;
}

QString requireString(const Json& object, const char* key)
{
    const Json& v = present(object, key, "un texto");
    if (!v.is_string())
        fail(key, "un texto");
    return str(v);
}

std::optional<QString> optionalString(const Json& object, const char* key)
{
    const Json* v = member(object, key);
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_string())
        fail(key, "un texto");
    return str(*v);
}

qint64 requireInt(const Json& object, const char* key)
{
    const Json& v = present(object, key, "un número entero");
    // 1500 passes; 1500.0 and 9223372036854775808 (one above the largest qint64) are refused, so
    // the conversion below cannot overflow.
    if (!isInteger(v))
        fail(key, "un número entero");
    return v.get<qint64>();
}

std::optional<qint64> optionalInt(const Json& object, const char* key)
{
    const Json* v = member(object, key);
    if (!v || v->is_null())
        return std::nullopt;
    if (!isInteger(*v))
        fail(key, "un número entero");
    return v->get<qint64>();
}

double requireNumber(const Json& object, const char* key)
{
    const Json& v = present(object, key, "un número");
    // Takes whole and fractional numbers alike, so 1500 and 1500.5 both pass.
    if (!v.is_number())
        fail(key, "un número");
    return v.get<double>();
}

bool requireBool(const Json& object, const char* key)
{
    const Json& v = present(object, key, "verdadero o falso");
    if (!v.is_boolean())
        fail(key, "verdadero o falso");
    return v.get<bool>();
}

std::optional<bool> optionalBool(const Json& object, const char* key)
{
    const Json* v = member(object, key);
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_boolean())
        fail(key, "verdadero o falso");
    return v->get<bool>();
}

const Json& requireArray(const Json& object, const char* key)
{
    const Json& v = present(object, key, "una lista");
    if (!v.is_array())
        fail(key, "una lista");
    return v;
}

// An empty list gives a pointer to an empty array, so callers can tell it from an absent one.
const Json* optionalArray(const Json& object, const char* key)
{
    const Json* v = member(object, key);
    if (!v || v->is_null())
        return nullptr;
    if (!v->is_array())
        fail(key, "una lista");
    return v;
}

QString textOf(const Json& value)
{
    if (value.is_string())
        return str(value);
    return QString::fromUtf8(dump(value));
}

std::optional<qint64> saldoInformado(const Json& answer)
{
    // member() throws on anything but an object, so this test keeps a text or null answer from
    // raising an error.
    if (answer.is_object())
        if (const Json* saldo = member(answer, "saldo"); saldo && isInteger(*saldo))
            return saldo->get<qint64>();
    return std::nullopt;
}

} // namespace json
