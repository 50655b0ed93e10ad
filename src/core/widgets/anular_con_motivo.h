#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

class AccionOcupada;
class QWidget;

// The cancellation of a document (a sale, a delivery note, a quote): the dialog `titulo` asks for a
// reason in its focused field "Motivo"; "Anular" (or Enter) closes it with the trimmed text. An
// empty reason, "Cancelar" or Escape does nothing. With a reason, `anular` runs under the screen's
// busy flag and a failure shows "No se pudo anular: " and why. True once it was cancelled: the
// caller then invalidates what shows the document, even when its screen is already gone.
QCoro::Task<bool> anularConMotivo(QWidget* pantalla, AccionOcupada* ocupada, QString titulo, QString nombreDialogo,
                                  std::function<QCoro::Task<void>(QString motivo)> anular);
