#include "screens/login/mensaje_de_login.h"

#include "core/network/request_error.h"
#include "core/network/validation_errors.h"

QString mensajeDeLogin(const std::exception_ptr& error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const RequestError& e) {
        if (!e.hasResponse())
            return QStringLiteral("No se pudo conectar con el servidor. Revisá tu conexión.");
        if (e.statusCode() == 429)
            return QStringLiteral("Demasiados intentos. Esperá un minuto y probá de nuevo.");
        const ValidationErrors errores = ValidationErrors::fromRequestError(e);
        if (auto m = errores.forField(QStringLiteral("email")))
            return *m;
        if (auto m = errores.forField(QStringLiteral("password")))
            return *m;
        return errores.message;
    } catch (...) {
    }
    return QStringLiteral("Ocurrió un error. Intentá de nuevo.");
}
