#pragma once

#include "core/network/json.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <exception>
#include <optional>
#include <string>

// One answer of the server.
struct ApiResponse {
    int statusCode = 0;
    // Decoded body: JSON when the answer says so, else the text as a JSON string; null when empty.
    Json data;
    // The raw body (what a request asking for bytes reads).
    QByteArray bytes;
    QList<QPair<QByteArray, QByteArray>> headers;
};

// The failure of a request: either no answer came (refused, closed, time-out, DNS), or an
// answer came with a status outside 200..299. Offline fallbacks test hasResponse().
class RequestError : public std::exception {
public:
    static RequestError noResponse(const QString& detail);
    static RequestError withResponse(ApiResponse response);

    bool hasResponse() const { return _response.has_value(); }
    std::optional<int> statusCode() const;
    // The decoded body of the answer; null without an answer.
    const Json& body() const;
    const std::optional<ApiResponse>& response() const { return _response; }
    const char* what() const noexcept override { return _what.c_str(); }

private:
    std::optional<ApiResponse> _response;
    std::string _what;
};
