#include "core/widgets/errores_de_campos.h"

#include "core/network/request_error.h"
#include "core/widgets/accion_ocupada.h"
#include "core/widgets/app_text_field.h"

#include <QAbstractButton>
#include <QWidget>

ErroresDeCampos::ErroresDeCampos(QWidget* pantalla) : QObject(pantalla) {}

void ErroresDeCampos::agregar(const QString& clave, AppTextField* campo)
{
    _campos.append({clave, campo});
}

QString ErroresDeCampos::de(const QString& clave) const
{
    for (const auto& [k, texto] : _errores)
        if (k == clave)
            return texto;
    return {};
}

void ErroresDeCampos::poner(ValidationErrors::Errors errores)
{
    _errores = std::move(errores);
    for (const Campo& c : _campos)
        if (c.campo)
            c.campo->setErrorText(de(c.clave));
}

QCoro::Task<bool> ErroresDeCampos::guardar(AccionOcupada& ocupada, Pedido pedido, QString prefijo)
{
    if (ocupada.ocupado())
        co_return false;
    limpiar();
    QPointer<ErroresDeCampos> self(this);
    auto hecho = std::make_shared<bool>(false);
    auto accion = [pedido, self, hecho]() -> QCoro::Task<void> {
        try {
            auto tarea = pedido();
            co_await std::move(tarea);
        } catch (const RequestError& e) {
            if (self)
                self->poner(ValidationErrors::fromRequestError(e).errors);
            throw;
        }
        *hecho = true;
    };
    auto ejecucion = ocupada.ejecutar(accion, std::move(prefijo));
    co_await std::move(ejecucion);
    co_return *hecho;
}
