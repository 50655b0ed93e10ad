#pragma once

#include <QString>
#include <exception>

// The text shown for a failed sign-in-type request (sign-in, business choice, password reset).
QString mensajeDeLogin(const std::exception_ptr& error);
