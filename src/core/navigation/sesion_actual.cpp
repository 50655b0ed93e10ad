#include "core/navigation/sesion_actual.h"

SesionActual::SesionActual(ProviderContainer& container, QObject* parent) : QObject(parent), _container(container)
{
    refresh();
}

void SesionActual::refresh()
{
    _user.reset();
    emit changed();
}

void SesionActual::cerrarSesion()
{
}
