#pragma once

#include "core/network/validation_errors.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class AccionOcupada;
class AppTextField;
class QWidget;

// The inputs of a form by the request key whose server errors show under them, and the save that
// fills them: a form that creates or updates a record runs its request through guardar().
class ErroresDeCampos : public QObject {
    Q_OBJECT
public:
    // Owned by the form's screen.
    explicit ErroresDeCampos(QWidget* pantalla);

    void agregar(const QString& clave, AppTextField* campo);
    // Each input shows the first message of its key, or nothing; the errors are kept for the form
    // to show those of inputs it did not register (the lines of a document).
    void poner(ValidationErrors::Errors errores);
    void limpiar() { poner({}); }
    const ValidationErrors::Errors& errores() const { return _errores; }
    // The first message of a key; empty when there is none.
    QString de(const QString& clave) const;

    using Pedido = std::function<QCoro::Task<void>()>;
    // Clears the errors and runs `pedido` under the screen's busy flag. When the server refuses it,
    // its field errors go under the inputs and the snack bar shows `prefijo` and its message. True
    // once the request succeeded; false when it failed or another action was running.
    QCoro::Task<bool> guardar(AccionOcupada& ocupada, Pedido pedido, QString prefijo);

private:
    struct Campo {
        QString clave;
        QPointer<AppTextField> campo;
    };
    QList<Campo> _campos;
    ValidationErrors::Errors _errores;
};
