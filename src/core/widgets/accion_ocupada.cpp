/*
 * A screen's asynchronous actions run one at a time here, and their failures become messages.
 * Running an action raises the busy flag, signals the bound buttons, awaits the work, reports an
 * error and lowers the flag. Dialogs have a separate flag, so an open question neither disables
 * the buttons nor blocks the action started after the answer. Both coroutines recheck a QPointer
 * after waiting, because the screen may have taken this object with it.
 */
#include "core/widgets/accion_ocupada.h"

#include "app/snack_bar.h"
#include "core/network/request_error.h"
#include "core/network/validation_errors.h"
#include "core/state/async_value.h"
#include "core/widgets/mostrar_dialogo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QWidget>

QString mensajeDeFalla(const QString& prefijo, const std::exception_ptr& error)
{
    try {
        // Rethrowing is how the stored exception's type is recovered; a null pointer skips it and
        // ends at errorText below.
        if (error)
            std::rethrow_exception(error);
    } catch (const RequestError& e) {
        return prefijo + ValidationErrors::fromRequestError(e).message;
    } catch (...) {
    }
    return prefijo + errorText(error);
}

AccionOcupada::AccionOcupada(QWidget* pantalla) : QObject(pantalla), _pantalla(pantalla) {}

void AccionOcupada::vincular(QAbstractButton* boton)
{
    _vinculados.append(boton);
    // A button bound in the middle of an action starts out disabled.
    boton->setEnabled(!_ocupado);
    connect(this, &AccionOcupada::cambio, boton, [boton](bool ocupado) { boton->setEnabled(!ocupado); });
}

void AccionOcupada::poner(bool ocupado)
{
    _ocupado = ocupado;
    // A disabled button hands the keys to the next control, where another Enter would act (often
    // "Volver"). A bound button pressed from the keyboard parks them on the screen instead and gets
    // them back when its action ends, unless the user has moved them meanwhile.
    if (ocupado) {
        // The focus must be read before the signal below, since disabling the button moves it.
        auto* foco = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        _conFoco = foco && _pantalla && _vinculados.contains(foco) ? foco : nullptr;
        if (_conFoco)
            _pantalla->setFocus(Qt::OtherFocusReason);
    }
    emit cambio(ocupado);
    if (!ocupado && _conFoco && _pantalla && _conFoco->isEnabled() && _conFoco->isVisible()) {
        QWidget* parque = _pantalla;
        // Focus given to a widget with a proxy lands on the proxy, so the chain is followed to
        // find where the keys were really parked.
        while (parque->focusProxy())
            parque = parque->focusProxy();
        if (QApplication::focusWidget() == parque)
            _conFoco->setFocus(Qt::OtherFocusReason);
    }
    if (!ocupado)
        _conFoco = nullptr;
}

QCoro::Task<bool> AccionOcupada::ejecutar(Accion accion, QString prefijo)
{
    if (_ocupado)
        co_return false;
    QPointer<AccionOcupada> self(this);
    poner(true);
    std::exception_ptr fallo;
    try {
        auto tarea = accion();
        co_await std::move(tarea);
    } catch (...) {
        fallo = std::current_exception();
    }
    // No member may be touched once the object is gone. The result says that the action ran, even
    // if it failed.
    if (!self)
        co_return true;
    if (fallo && _pantalla)
        SnackBar::show(_pantalla, mensajeDeFalla(prefijo, fallo));
    poner(false);
    co_return true;
}

QCoro::Task<int> AccionOcupada::preguntar(QDialog* dialogo)
{
    if (_ocupado || _preguntando)
        co_return QDialog::Rejected;
    QPointer<AccionOcupada> self(this);
    _preguntando = true;
    const int resultado = co_await mostrarDialogo(dialogo);
    if (self)
        _preguntando = false;
    co_return resultado;
}
