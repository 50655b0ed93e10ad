/*
 * Ties form inputs to the server's field names and wraps a save so that a RequestError marks the
 * inputs before AccionOcupada receives it.
 */
#include "core/widgets/errores_de_campos.h"

#include "core/network/request_error.h"
#include "core/widgets/app_text_field.h"

#include <QAbstractButton>

ErroresDeCampos::ErroresDeCampos(QWidget* formulario) : QObject(formulario) {}

void ErroresDeCampos::agregar(const QString& clave, AppTextField* campo)
{
    _campos.append({clave, campo});
}

void ErroresDeCampos::mostrar(const ValidationErrors::Errors& errores)
{
    for (const auto& [clave, campo] : _campos) {
        if (!campo)
            continue;
        QString mensaje;
        // Only the first non-empty message for the key is kept. Without one the text stays empty,
        // which clears the input's error.
        for (const auto& [deClave, texto] : errores)
            if (deClave == clave && mensaje.isEmpty())
                mensaje = texto;
        campo->setErrorText(mensaje);
    }
}

QCoro::Task<bool> ErroresDeCampos::guardar(AccionOcupada* ocupada, AccionOcupada::Accion guardar, QString prefijo)
{
    // Leaves before clearing anything, so a second press during a running action does not wipe the
    // errors shown.
    if (ocupada->ocupado())
        co_return false;
    mostrar({});
    QPointer<ErroresDeCampos> self(this);
    auto guardado = std::make_shared<bool>(false);
    auto accion = [guardar, self, guardado]() -> QCoro::Task<void> {
        try {
            auto tarea = guardar();
            co_await std::move(tarea);
        } catch (const RequestError& e) {
            // The form may have been destroyed while the request ran.
            if (self)
                self->mostrar(ValidationErrors::fromRequestError(e).errors);
            // Passed on so that ejecutar() sees the failure too; it also skips the assignment
            // below, so the result stays false.
            throw;
        }
        *guardado = true;
    };
    auto ejecucion = ocupada->ejecutar(accion, prefijo);
    co_await std::move(ejecucion);
    co_return *guardado;
}
