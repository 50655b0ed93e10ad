/*
 * Turns a failed request into one general message plus one message per field, falling back to
 * fixed texts when the answer has no usable body.
 */
#include "core/network/validation_errors.h"

#include "core/network/request_error.h"

ValidationErrors ValidationErrors::fromRequestError(const RequestError& error)
{
    const QString generic = QStringLiteral("Ocurrió un error. Intentá de nuevo.");
    const Json& body = error.body();
    if (!error.hasResponse() || !body.is_object())
        return ValidationErrors({}, generic);

    Errors errors;
    auto e = body.find("errors");
    if (e != body.end() && e->is_object()) {
        for (auto it = e->begin(); it != e->end(); ++it) {
            // {"email": ["a", "b"], "dni": []} yields only email with "a"; an empty list or a
            // value that is not a list is skipped.
            if (it->is_array() && !it->empty())
                errors.append({QString::fromStdString(it.key()), json::textOf(it->front())});
        }
    }
    auto m = body.find("message");
    QString message;
    if (m != body.end() && !m->is_null())
        message = json::textOf(*m);
    else
        message = errors.isEmpty() ? generic : QStringLiteral("Revisá los datos ingresados.");
    // Field errors without a "message" get the text asking to check the data.
    return ValidationErrors(std::move(errors), std::move(message));
}

std::optional<QString> ValidationErrors::forField(const QString& key) const
{
    for (const auto& [k, v] : errors)
        if (k == key)
            return v;
    return std::nullopt;
}
