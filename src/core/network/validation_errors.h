#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

class RequestError;

// The server's validation answer, ready for a snack bar and the inputs.
class ValidationErrors {
public:
    // Field key → first message, in the server's order.
    using Errors = QList<QPair<QString, QString>>;

    ValidationErrors(Errors errors, QString message) : errors(std::move(errors)), message(std::move(message)) {}

    static ValidationErrors fromRequestError(const RequestError& error);
    std::optional<QString> forField(const QString& key) const;

    Errors errors;
    QString message;
};
