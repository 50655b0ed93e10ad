/*
 * Turns the exception of a failed session request into text for the user. erroresDeSesion sorts it
 * by type, and mensajeDeLogin reduces the outcome to one line.
 */
#include "screens/login/mensaje_de_login.h"

#include "controllers/auth_controller.h"
#include "core/network/request_error.h"

ValidationErrors erroresDeSesion(const std::exception_ptr& error, const QString& siNoEsDelServidor)
{
    try {
        // Rethrowing a null pointer is undefined, so a null error skips this and ends at the
        // fallback text.
        if (error)
            std::rethrow_exception(error);
    } catch (const RequestError& e) {
        // Tested before the status code, which means something only when a response arrived.
        if (!e.hasResponse())
            return ValidationErrors({}, QStringLiteral("No se pudo conectar con el servidor. Revisá tu conexión."));
        if (e.statusCode() == 429)
            return ValidationErrors({}, QStringLiteral("Demasiados intentos. Esperá un minuto y probá de nuevo."));
        return ValidationErrors::fromRequestError(e);
    } catch (const SesionTerminada& e) {
        return ValidationErrors({}, QString::fromUtf8(e.what()));
    } catch (...) {
    }
    return ValidationErrors({}, siNoEsDelServidor);
}

QString mensajeDeLogin(const std::exception_ptr& error)
{
    const ValidationErrors errores = erroresDeSesion(error, QStringLiteral("Ocurrió un error. Intentá de nuevo."));
    // The email's error wins over the password's, and both win over the general message.
    if (auto m = errores.forField(QStringLiteral("email")))
        return *m;
    if (auto m = errores.forField(QStringLiteral("password")))
        return *m;
    return errores.message;
}
