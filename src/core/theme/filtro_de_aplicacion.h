#pragma once

#include <QApplication>

// Installs the application-wide event filter `Filtro` once, however often the theme is applied.
template <class Filtro>
void instalarFiltroUnaVez(QApplication& app, const char* nombre)
{
    if (app.findChild<QObject*>(QLatin1String(nombre), Qt::FindDirectChildrenOnly))
        return;
    auto* filtro = new Filtro(&app);
    filtro->setObjectName(QLatin1String(nombre));
    app.installEventFilter(filtro);
}
