#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class ProviderContainer;
class QWidget;
struct UserModel;

// The thirteen sections of the application, in display order.
enum class AppSection {
    nuevaVenta,
    articulos,
    clientes,
    ventas,
    caja,
    perfil,
    empleados,
    proveedores,
    compras,
    reportes,
    presupuestos,
    remitos,
    notasCredito,
};

// A stable key for a section ("nuevaVenta"), used in object names.
QString appSectionKey(AppSection section);

// One section: its screen, colour, icon, label and whether the user may see it.
struct AppSectionEntry {
    std::function<QWidget*(ProviderContainer&)> builder;
    QRgb color;
    QString icon;
    QString label;
    AppSection section;
    bool visible;
};

// All thirteen entries, in order, with `visible` computed for `user` (null: nobody signed in).
QList<AppSectionEntry> buildAppSections(const UserModel* user);
// The entry of one section.
AppSectionEntry appSectionEntry(AppSection section, const UserModel* user = nullptr);
