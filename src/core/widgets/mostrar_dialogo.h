#pragma once

#include <QCoroTask>
#include <QDialog>

// Opens `dialogo` window-modal and waits until it closes: its result code, or QDialog::Rejected
// when it is destroyed first (its window closed). The dialog stays alive for the caller to read;
// the caller deletes it.
QCoro::Task<int> mostrarDialogo(QDialog* dialogo);
