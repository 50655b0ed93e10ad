#pragma once

#include <QString>

// The states of a commercial document (quote, delivery note) as the server writes them;
// compared exactly, so an unknown or differently cased value passes none of the tests.
namespace estado_documento {
inline bool estaVigente(const QString& estado) { return estado == QLatin1String("vigente"); }
inline bool estaAnulado(const QString& estado) { return estado == QLatin1String("anulado"); }
inline bool estaConvertido(const QString& estado) { return estado == QLatin1String("convertido"); }
} // namespace estado_documento
