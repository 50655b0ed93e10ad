#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>

class QAbstractButton;
class QDialog;
class QWidget;

// "No se pudo guardar: " followed by the server's message for a failed request (or the generic
// text when no answer came), or by the failure's own text for anything else.
QString mensajeDeFalla(const QString& prefijo, const std::exception_ptr& error);

// The one busy flag of a screen whose actions change data. While an action runs the flag is set and
// every bound button is disabled; when it ends the flag is cleared, unless the screen is gone.
class AccionOcupada : public QObject {
    Q_OBJECT
public:
    // Owned by `pantalla`: the flag dies with the screen.
    explicit AccionOcupada(QWidget* pantalla);

    bool ocupado() const { return _ocupado; }
    // The button is enabled exactly while no action runs.
    void vincular(QAbstractButton* boton);

    using Accion = std::function<QCoro::Task<void>()>;
    // Runs `accion` unless another action runs (then nothing happens and false comes back). A failure
    // is shown in the screen's snack bar through mensajeDeFalla(prefijo), only while the screen exists.
    QCoro::Task<bool> ejecutar(Accion accion, QString prefijo);
    // Shows the dialog of an action and waits for its answer (mostrarDialogo), unless an action runs
    // or another action's dialog is open: then it gives QDialog::Rejected at once, so a double click
    // asks once. The caller deletes the dialog.
    QCoro::Task<int> preguntar(QDialog* dialogo);

signals:
    void cambio(bool ocupado);

private:
    void poner(bool ocupado);

    QPointer<QWidget> _pantalla;
    QList<QPointer<QAbstractButton>> _vinculados;
    // The bound button that had the keys when its action started.
    QPointer<QAbstractButton> _conFoco;
    bool _ocupado = false;
    bool _preguntando = false;
};
