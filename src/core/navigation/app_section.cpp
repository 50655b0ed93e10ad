/*
 * Defines the application's sections and turns each one into an entry with its label, icon,
 * colour, screen factory and visibility for a user. kSecciones holds the fixed data, pantallaDe()
 * supplies the factory and visiblePara() applies the access rule. The table and the key list are
 * both indexed by the enum's numeric value, so the three must keep the same order. Hidden sections
 * are returned too, with a working builder: callers have to look at `visible`.
 */
#include "core/navigation/app_section.h"

#include "models/user_model.h"
#include "screens/clientes/clientes_list_screen.h"
#include "screens/compras/compras_list_screen.h"
#include "screens/articulos/articulos_list_screen.h"
#include "screens/caja/caja_screen.h"
#include "screens/empleados/empleados_list_screen.h"
#include "screens/notas_credito/notas_credito_list_screen.h"
#include "screens/perfil/perfil_screen.h"
#include "screens/presupuestos/presupuestos_list_screen.h"
#include "screens/proveedores/proveedores_list_screen.h"
#include "screens/remitos/remitos_list_screen.h"
#include "screens/reportes/reportes_screen.h"
#include "screens/ventas/pos_screen.h"
#include "screens/ventas/ventas_list_screen.h"

namespace {

enum class Regla { siempre, permiso, admin };

struct Definicion {
    AppSection section;
    // Read as UTF-8, since labels such as "Artículos" have accents; the icon and permission names
    // are plain ASCII.
    const char* label;
    const char* icon;
    QRgb color;
    Regla regla;
    // Read only under Regla::permiso; the rows with another rule leave it null.
    const char* permiso;
};

// Wraps a screen's constructor so that listing the sections builds no screen. Each call creates a
// new one without a parent, and the caller has to give it an owner.
template <class Pantalla>
std::function<QWidget*(ProviderContainer&)> de()
{
    return [](ProviderContainer& c) -> QWidget* { return new Pantalla(c); };
}

// The section's screen (every section has one: the switch keeps it that way).
std::function<QWidget*(ProviderContainer&)> pantallaDe(AppSection s)
{
    switch (s) {
    case AppSection::nuevaVenta: return de<PosScreen>();
    case AppSection::articulos: return de<ArticulosListScreen>();
    case AppSection::clientes: return de<ClientesListScreen>();
    case AppSection::ventas: return de<VentasListScreen>();
    case AppSection::caja: return de<CajaScreen>();
    case AppSection::perfil: return de<PerfilScreen>();
    case AppSection::empleados: return de<EmpleadosListScreen>();
    case AppSection::proveedores: return de<ProveedoresListScreen>();
    case AppSection::compras: return de<ComprasListScreen>();
    case AppSection::reportes: return de<ReportesScreen>();
    case AppSection::presupuestos: return de<PresupuestosListScreen>();
    case AppSection::remitos: return de<RemitosListScreen>();
    case AppSection::notasCredito: return de<NotasCreditoListScreen>();
    }
    // Reaching this point with a value outside the enum is undefined behaviour, so a number must
    // be checked before it is cast to AppSection.
    Q_UNREACHABLE();
    return {};
}

// A row's position is its section's index, and also its place in the list from buildAppSections(),
// so rows cannot be reordered for display alone. Several rows may share a permission:
// "consultar_ventas" governs Ventas, Presupuestos, Remitos and Notas de crédito together.
const Definicion kSecciones[] = {
    {AppSection::nuevaVenta, "Nueva Venta", "point_of_sale", 0xFF3D4FA8, Regla::permiso, "ingresar_ventas"},
    {AppSection::articulos, "Artículos", "inventory_2", 0xFFE0913D, Regla::siempre, nullptr},
    {AppSection::clientes, "Clientes", "people", 0xFF8B5FE0, Regla::siempre, nullptr},
    {AppSection::ventas, "Ventas", "receipt_long", 0xFF1FA6A6, Regla::permiso, "consultar_ventas"},
    {AppSection::caja, "Caja", "point_of_sale_outlined", 0xFFE0637A, Regla::siempre, nullptr},
    {AppSection::perfil, "Perfil", "person", 0xFF6C7A94, Regla::admin, nullptr},
    {AppSection::empleados, "Empleados", "badge", 0xFF4F9D6E, Regla::admin, nullptr},
    {AppSection::proveedores, "Proveedores", "local_shipping", 0xFF3D7A9E, Regla::siempre, nullptr},
    {AppSection::compras, "Compras", "shopping_cart", 0xFFB5892C, Regla::permiso, "ingresar_compras"},
    {AppSection::reportes, "Reportes", "bar_chart", 0xFF6E5AA8, Regla::permiso, "ver_reportes"},
    {AppSection::presupuestos, "Presupuestos", "request_quote", 0xFF5C7CE0, Regla::permiso, "consultar_ventas"},
    {AppSection::remitos, "Remitos", "local_shipping_outlined", 0xFF3D9E7A, Regla::permiso, "consultar_ventas"},
    {AppSection::notasCredito, "Notas de crédito", "assignment_return", 0xFFCC5B5B, Regla::permiso, "consultar_ventas"},
};

// A null user passes only Regla::siempre, which leaves Artículos, Clientes, Caja and Proveedores
// visible.
bool visiblePara(const Definicion& d, const UserModel* user)
{
    switch (d.regla) {
    case Regla::siempre: return true;
    case Regla::permiso: return user && user->hasPermission(QString::fromLatin1(d.permiso));
    case Regla::admin: return user && user->esAdministrador();
    }
    return false;
}

AppSectionEntry entryDe(const Definicion& d, const UserModel* user)
{
    // Designated initializers must follow the order in which AppSectionEntry declares its fields.
    return AppSectionEntry{
        .builder = pantallaDe(d.section),
        .color = d.color,
        .icon = QString::fromLatin1(d.icon),
        .label = QString::fromUtf8(d.label),
        .section = d.section,
        .visible = visiblePara(d, user),
    };
}

} // namespace

QString appSectionKey(AppSection section)
{
    // One key per enum value, in the enum's order: index 0 gives "nuevaVenta" and index 12
    // "notasCredito". A new section needs its key at the matching position, or the lookup returns
    // another section's key or reads past the end.
    static const char* const keys[] = {"nuevaVenta", "articulos", "clientes", "ventas", "caja",
                                       "perfil", "empleados", "proveedores", "compras", "reportes",
                                       "presupuestos", "remitos", "notasCredito"};
    return QString::fromLatin1(keys[int(section)]);
}

// Visibility is worked out at the time of the call, so the list has to be built again when the
// user or their permissions change.
QList<AppSectionEntry> buildAppSections(const UserModel* user)
{
    QList<AppSectionEntry> entries;
    for (const Definicion& d : kSecciones)
        entries.append(entryDe(d, user));
    return entries;
}

AppSectionEntry appSectionEntry(AppSection section, const UserModel* user)
{
    // Direct indexing, with no search or range check: it relies on the row order of kSecciones.
    return entryDe(kSecciones[int(section)], user);
}
