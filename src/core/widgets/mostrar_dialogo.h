#pragma once

#include <QCoroTask>
#include <QDialog>

// Opens `dialogo` window-modal and waits until it closes: its result code, or QDialog::Rejected
// when it is destroyed first (its window closed). The dialog stays alive for the caller to read;
// the caller deletes it.
QCoro::Task<int> mostrarDialogo(QDialog* dialogo);
// The same, but a click anywhere else in its window dismisses it (Rejected): a clear veil over that
// window takes the click, so nothing beneath it reacts, and its keys.
QCoro::Task<int> mostrarDialogoDescartable(QDialog* dialogo);
