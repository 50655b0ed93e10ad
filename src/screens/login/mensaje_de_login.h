#pragma once

#include "core/network/validation_errors.h"

#include <QString>
#include <exception>

// What a failed session request (sign-in, business choice, password reset, registration) says:
// the server's field errors, or one message; `siNoEsDelServidor` when the failure is not an HTTP one.
ValidationErrors erroresDeSesion(const std::exception_ptr& error, const QString& siNoEsDelServidor);

// The one text shown for a failed sign-in-type request (sign-in, business choice, password reset).
QString mensajeDeLogin(const std::exception_ptr& error);
