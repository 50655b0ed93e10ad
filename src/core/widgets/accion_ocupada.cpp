#include "core/widgets/accion_ocupada.h"

#include "app/snack_bar.h"
#include "core/network/request_error.h"
#include "core/network/validation_errors.h"
#include "core/state/async_value.h"
#include "core/widgets/mostrar_dialogo.h"

#include <QAbstractButton>
#include <QWidget>

QString mensajeDeFalla(const QString& prefijo, const std::exception_ptr& error)
{
    try {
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
    boton->setEnabled(!_ocupado);
    connect(this, &AccionOcupada::cambio, boton, [boton](bool ocupado) { boton->setEnabled(!ocupado); });
}

void AccionOcupada::poner(bool ocupado)
{
    _ocupado = ocupado;
    emit cambio(ocupado);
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
