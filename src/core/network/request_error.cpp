/*
 * Builds the two kinds of request failure, with or without an answer, and composes their what()
 * text once, at creation. The accessors tell the two apart by whether an answer is stored.
 */
#include "core/network/request_error.h"

RequestError RequestError::noResponse(const QString& detail)
{
    RequestError e;
    e._what = QStringLiteral("No se pudo conectar con el servidor (%1).").arg(detail).toStdString();
    return e;
}

RequestError RequestError::withResponse(ApiResponse response)
{
    RequestError e;
    QString text = QStringLiteral("El servidor respondió %1").arg(response.statusCode);
    if (response.data.is_object()) {
        auto it = response.data.find("message");
        if (it != response.data.end() && it->is_string())
            text += QStringLiteral(": ") + json::str(*it);
    }
    e._what = text.toStdString();
    // Moved last, because the status and message above are read from it.
    e._response = std::move(response);
    return e;
}

std::optional<int> RequestError::statusCode() const
{
    if (!_response)
        return std::nullopt;
    return _response->statusCode;
}

const Json& RequestError::body() const
{
    // Shared null value, so the returned reference stays valid without an answer.
    static const Json none;
    return _response ? _response->data : none;
}
