#pragma once

#include "core/network/validation_errors.h"
#include "core/widgets/accion_ocupada.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>

class AppTextField;

// The save of a form and the server's field errors: each input is known by the key the server
// names it with, and a refused save shows each key's first message under its input.
class ErroresDeCampos : public QObject {
    Q_OBJECT
public:
    // Owned by the form: it dies with it.
    explicit ErroresDeCampos(QWidget* formulario);

    void agregar(const QString& clave, AppTextField* campo);
    // The first message of each input's key under it; inputs without one lose their error.
    void mostrar(const ValidationErrors::Errors& errores);

    // Clears the errors, then runs `guardar` under the form's busy flag: a failed request puts its
    // field errors under the inputs (while the form is shown) and the snack bar says `prefijo` and
    // why. True when it saved; false when it failed or another action was running.
    QCoro::Task<bool> guardar(AccionOcupada* ocupada, AccionOcupada::Accion guardar, QString prefijo);

private:
    QList<QPair<QString, QPointer<AppTextField>>> _campos;
};
