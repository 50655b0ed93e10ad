#include "catalog_routes.h"

#include <QHash>
#include <QHttpServer>
#include <QUrlQuery>
#include <QUuid>

#include <memory>

namespace {

using Method = QHttpServerRequest::Method;

struct Movimiento {
    QString id;
    qint64 cantidad;
    QString motivo;
    std::optional<QString> nota;
    QDateTime creado;
};

struct Articulo {
    Json datos; // as the API answers it, without the computed members
    QList<Movimiento> movimientos;
};

struct MovimientoCuenta {
    QString id;
    QString tipo;
    qint64 monto;
    std::optional<QString> nota;
    QDateTime creado;
};

struct Cliente {
    Json datos;
    QList<MovimientoCuenta> cuenta;
};

// One business's catalogue, made on its first request.
struct Catalogo {
    QList<Articulo> articulos;
    QList<Cliente> clientes;
    int siguiente = 1;

    QString nuevoId(const char* prefijo) { return QString::fromLatin1(prefijo) + QString::number(siguiente++); }
};

QString iso(const QDateTime& d)
{
    return d.toUTC().toString(Qt::ISODateWithMs);
}

Catalogo demo()
{
    Catalogo c;
    const QDateTime ahora = QDateTime::currentDateTimeUtc();
    const struct {
        const char* descripcion;
        const char* marca;
        const char* rubro;
        qint64 precio;
        qint64 stock;
    } base[] = {
        {"Yerba mate suave 1 kg", "Campo Verde", "Almacén", 450000, 24},
        {"Yerba mate compuesta 500 g", "Campo Verde", "Almacén", 260000, 3},
        {"Azúcar 1 kg", "Dulzura", "Almacén", 120000, 40},
        {"Harina 000 1 kg", "Molino Sur", "Almacén", 95000, 18},
        {"Fideos tirabuzón 500 g", "La Italiana", "Almacén", 110000, 30},
        {"Arroz largo fino 1 kg", "Grano de Oro", "Almacén", 150000, 2},
        {"Aceite de girasol 1,5 l", "Sol Dorado", "Almacén", 320000, 12},
        {"Galletitas de agua 300 g", "Crocante", "Almacén", 98000, 25},
        {"Galletitas dulces surtidas 400 g", "Crocante", "Almacén", 135000, 4},
        {"Dulce de leche 400 g", "La Pradera", "Lácteos", 210000, 15},
        {"Leche entera 1 l", "La Pradera", "Lácteos", 115000, 36},
        {"Queso cremoso 1 kg", "La Pradera", "Lácteos", 890000, 5},
        {"Manteca 200 g", "La Pradera", "Lácteos", 240000, 1},
        {"Yogur bebible frutilla 1 l", "La Pradera", "Lácteos", 165000, 9},
        {"Gaseosa cola 2,25 l", "Burbuja", "Bebidas", 280000, 48},
        {"Agua mineral 2 l", "Manantial", "Bebidas", 105000, 60},
        {"Jugo en polvo naranja", "Burbuja", "Bebidas", 35000, 80},
        {"Cerveza rubia lata 473 ml", "Cebada Norte", "Bebidas", 180000, 2},
        {"Vino tinto malbec 750 ml", "Los Andes", "Bebidas", 650000, 14},
        {"Café molido 250 g", "Tostadero", "Almacén", 520000, 7},
        {"Té en saquitos x 25", "Hojas Finas", "Almacén", 85000, 22},
        {"Mate cocido x 25", "Campo Verde", "Almacén", 90000, 3},
        {"Detergente 750 ml", "Brillo", "Limpieza", 175000, 20},
        {"Lavandina 1 l", "Brillo", "Limpieza", 80000, 16},
        {"Jabón en polvo 800 g", "Brillo", "Limpieza", 390000, 6},
        {"Papel higiénico x 4", "Suave", "Limpieza", 240000, 28},
        {"Esponja de cocina", "Brillo", "Limpieza", 45000, 0},
        {"Shampoo 400 ml", "Cabello Sano", "Perfumería", 410000, 8},
        {"Jabón de tocador x 3", "Cabello Sano", "Perfumería", 190000, 11},
        {"Pasta dental 90 g", "Sonrisa", "Perfumería", 145000, 13},
        {"Alfajor triple chocolate", "Dulce Sur", "Kiosco", 75000, 50},
        {"Chocolate con leche 100 g", "Dulce Sur", "Kiosco", 160000, 4},
        {"Caramelos masticables x 10", "Dulce Sur", "Kiosco", 30000, 70},
        {"Papas fritas 150 g", "Crocante", "Kiosco", 210000, 19},
        {"Maní salado 200 g", "Crocante", "Kiosco", 120000, 2},
        {"Pilas AA x 2", "Energía", "Varios", 330000, 10},
    };
    int n = 0;
    for (const auto& b : base) {
        ++n;
        const QString id = c.nuevoId("art-");
        Json a{{"id", id.toStdString()},
               {"descripcion", b.descripcion},
               {"codigo_barras", QStringLiteral("77900000%1").arg(n, 5, 10, QLatin1Char('0')).toStdString()},
               {"codigo_interno", QStringLiteral("INT-%1").arg(n).toStdString()},
               {"marca", b.marca},
               {"rubro", b.rubro},
               {"imagen_url", nullptr},
               {"precio_costo", b.precio * 6 / 10},
               {"precio_venta", b.precio},
               {"precio_promocional", nullptr},
               {"promocion_desde", nullptr},
               {"promocion_hasta", nullptr},
               {"stock_actual", b.stock},
               {"stock_minimo", 5},
               {"alicuota_iva", n % 7 == 0 ? "10.5" : "21"},
               {"activo", true}};
        // Every fifth article is on promotion this week, a 15 % cut.
        if (n % 5 == 0) {
            a["precio_promocional"] = b.precio * 85 / 100;
            a["promocion_desde"] = iso(ahora.addDays(-2)).toStdString();
            a["promocion_hasta"] = iso(ahora.addDays(5)).toStdString();
        }
        c.articulos.append({a, {{c.nuevoId("mov-"), b.stock + 6, QStringLiteral("compra"), std::nullopt, ahora.addDays(-10)},
                                {c.nuevoId("mov-"), -6, QStringLiteral("venta"), std::nullopt, ahora.addDays(-1)}}});
    }
    const struct {
        const char* nombre;
        const char* dni;
        const char* condicion;
        const char* telefono;
        qint64 descuento;
        std::optional<qint64> limite;
        qint64 deuda;
    } clientes[] = {
        {"Ana Gómez", "27-28444555-3", "consumidor_final", "11 5555-1234", 0, 5000000, 1850000},
        {"Bar La Esquina", "30-71222333-9", "responsable_inscripto", "11 4444-9876", 10, 20000000, 7420000},
        {"Carlos Benítez", "20-30111222-5", "monotributista", nullptr, 5, std::nullopt, 0},
        {"Escuela N.º 12", "30-60999888-1", "exento", "11 4321-0000", 15, 0, 0},
        {"Lucía Fernández", nullptr, "consumidor_final", "11 6000-2222", 0, 1000000, 320000},
    };
    for (const auto& d : clientes) {
        const QString id = c.nuevoId("cli-");
        Json j{{"id", id.toStdString()},
               {"nombre", d.nombre},
               {"dni_cuit", d.dni ? Json(d.dni) : Json()},
               {"condicion_iva", d.condicion},
               {"direccion", nullptr},
               {"telefono", d.telefono ? Json(d.telefono) : Json()},
               {"email", nullptr},
               {"zona", nullptr},
               {"porcentaje_descuento", d.descuento},
               {"activo", true},
               {"limite_cuenta_corriente", d.limite ? Json(*d.limite) : Json()}};
        Cliente cliente{j, {}};
        if (d.deuda > 0) {
            cliente.cuenta.append({c.nuevoId("cc-"), QStringLiteral("venta"), d.deuda + 500000, std::nullopt, ahora.addDays(-20)});
            cliente.cuenta.append({c.nuevoId("cc-"), QStringLiteral("pago"), -500000, QStringLiteral("Pago parcial"), ahora.addDays(-3)});
        }
        c.clientes.append(cliente);
    }
    return c;
}

QDateTime parsear(const Json& v)
{
    return v.is_string() ? QDateTime::fromString(http::str(v.get<std::string>()), Qt::ISODateWithMs) : QDateTime();
}

// The article as answered: its stored members plus the price in force.
Json articuloJson(const Articulo& a)
{
    Json j = a.datos;
    const QDateTime ahora = QDateTime::currentDateTimeUtc();
    const QDateTime desde = parsear(j["promocion_desde"]), hasta = parsear(j["promocion_hasta"]);
    const bool vigente = j["precio_promocional"].is_number_integer() && (!desde.isValid() || ahora >= desde) &&
                         (!hasta.isValid() || ahora <= hasta);
    j["promocion_vigente"] = vigente;
    j["precio_vigente"] = vigente ? j["precio_promocional"] : j["precio_venta"];
    return j;
}

bool contiene(const Json& objeto, const char* clave, const QString& texto)
{
    const auto it = objeto.find(clave);
    return it != objeto.end() && it->is_string() && http::str(it->get<std::string>()).contains(texto, Qt::CaseInsensitive);
}

Json pagina(const Json& items)
{
    return Json{{"data", items}, {"current_page", 1}, {"last_page", 1}, {"per_page", 50}, {"total", items.size()}};
}

QHttpServerResponse noEncontrado()
{
    return http::json(Json{{"message", "No encontrado."}}, 404);
}

// Copies the members of the form that the records keep.
void aplicar(Json& destino, const Json& form, std::initializer_list<const char*> claves)
{
    for (const char* k : claves)
        if (form.contains(k))
            destino[k] = form[k];
}

constexpr std::initializer_list<const char*> kCamposArticulo = {
    "descripcion", "codigo_barras", "codigo_interno", "marca", "rubro", "imagen_url", "precio_costo", "precio_venta",
    "precio_promocional", "promocion_desde", "promocion_hasta", "stock_actual", "stock_minimo", "alicuota_iva", "activo"};
constexpr std::initializer_list<const char*> kCamposCliente = {
    "nombre", "dni_cuit", "condicion_iva", "direccion", "telefono", "email", "zona", "porcentaje_descuento",
    "limite_cuenta_corriente", "activo"};

class Rutas {
public:
    explicit Rutas(DemoShop& shop) : _shop(shop) {}

    // The catalogue of the signed-in business of the request, or none without a session.
    Catalogo* catalogo(const QHttpServerRequest& request)
    {
        const QString token = http::bearer(request);
        const auto session = token.isEmpty() ? std::nullopt : _shop.session(token);
        if (!session)
            return nullptr;
        auto it = _catalogos.find(session->tenantId);
        if (it == _catalogos.end())
            it = _catalogos.insert(session->tenantId, demo());
        return &*it;
    }
    static Articulo* articulo(Catalogo& c, const QString& id)
    {
        for (auto& a : c.articulos)
            if (http::str(a.datos["id"].get<std::string>()) == id)
                return &a;
        return nullptr;
    }
    static Cliente* cliente(Catalogo& c, const QString& id)
    {
        for (auto& a : c.clientes)
            if (http::str(a.datos["id"].get<std::string>()) == id)
                return &a;
        return nullptr;
    }
    static qint64 saldo(const Cliente& c)
    {
        qint64 s = 0;
        for (const auto& m : c.cuenta)
            s += m.monto;
        return s;
    }

private:
    DemoShop& _shop;
    QHash<QString, Catalogo> _catalogos;
};

} // namespace

void registerCatalogRoutes(QHttpServer& server, DemoShop& shop)
{
    auto rutas = std::make_shared<Rutas>(shop);
    // Wraps a handler that needs the business's catalogue; 401 without a session.
    auto conCatalogo = [rutas](auto handler) {
        return [rutas, handler](const QHttpServerRequest& request) -> QHttpServerResponse {
            Catalogo* c = rutas->catalogo(request);
            return c ? handler(*c, request) : http::unauthenticated();
        };
    };
    auto conCatalogoId = [rutas](auto handler) {
        return [rutas, handler](const QString& id, const QHttpServerRequest& request) -> QHttpServerResponse {
            Catalogo* c = rutas->catalogo(request);
            return c ? handler(*c, id, request) : http::unauthenticated();
        };
    };

    // ---- articles (the fixed paths before "/api/articulos/<id>") ----
    server.route("/api/articulos/exportar", Method::Get, conCatalogo([](Catalogo& c, const QHttpServerRequest&) {
        QByteArray csv = "codigo_barras;descripcion;precio_venta\n";
        for (const auto& a : c.articulos)
            csv += QByteArray::fromStdString(a.datos.value("codigo_barras", std::string())) + ';' +
                   QByteArray::fromStdString(a.datos["descripcion"].get<std::string>()) + ';' +
                   QByteArray::number(a.datos["precio_venta"].get<qint64>()) + '\n';
        return QHttpServerResponse("text/csv", csv);
    }));
    server.route("/api/articulos/actualizar-precios-masivo", Method::Post,
                 conCatalogo([](Catalogo& c, const QHttpServerRequest& request) {
                     const auto body = http::body(request);
                     if (!body)
                         return http::noJson();
                     const auto campo = http::text(*body, "campo"), tipo = http::text(*body, "tipo");
                     if (!campo || (*campo != QLatin1String("precio_venta") && *campo != QLatin1String("precio_costo")))
                         return http::invalid({{"campo", QStringLiteral("Elegí el precio a cambiar.")}});
                     if (!tipo || !(*body).contains("valor") || !(*body)["valor"].is_number_integer())
                         return http::invalid({{"valor", QStringLiteral("Ingresá un valor entero.")}});
                     const auto marca = http::text(*body, "marca"), rubro = http::text(*body, "rubro");
                     const qint64 valor = (*body)["valor"].get<qint64>();
                     int cambiados = 0;
                     for (auto& a : c.articulos) {
                         if ((marca && !contiene(a.datos, "marca", *marca)) || (rubro && !contiene(a.datos, "rubro", *rubro)))
                             continue;
                         Json& precio = a.datos[campo->toStdString()];
                         const qint64 antes = precio.get<qint64>();
                         precio = std::max<qint64>(0, *tipo == QLatin1String("porcentaje") ? antes + antes * valor / 100 : antes + valor);
                         ++cambiados;
                     }
                     return http::json(Json{{"actualizados", cambiados}});
                 }));
    server.route("/api/articulos/buscar-codigo/<arg>", Method::Get,
                 conCatalogoId([](Catalogo& c, const QString& codigo, const QHttpServerRequest&) {
                     for (const auto& a : c.articulos)
                         if (http::str(a.datos.value("codigo_barras", std::string())) == codigo)
                             return http::json(Json{{"origen", "comercio"}, {"articulo", articuloJson(a)}});
                     if (codigo.startsWith(QLatin1String("779")))
                         return http::json(Json{{"origen", "catalogo"},
                                                {"sugerencia", {{"descripcion", "Producto sugerido " + codigo.toStdString()}}}});
                     return noEncontrado();
                 }));
    server.route("/api/articulos/<arg>/movimientos", Method::Get,
                 conCatalogoId([](Catalogo& c, const QString& id, const QHttpServerRequest&) {
                     Articulo* a = Rutas::articulo(c, id);
                     if (!a)
                         return noEncontrado();
                     Json data = Json::array();
                     for (auto it = a->movimientos.crbegin(); it != a->movimientos.crend(); ++it)
                         data.push_back({{"id", it->id.toStdString()}, {"cantidad", it->cantidad}, {"motivo", it->motivo.toStdString()},
                                         {"nota", http::of(it->nota)}, {"usuario", {{"name", "Demo"}}},
                                         {"created_at", iso(it->creado).toStdString()}});
                     return http::json(Json{{"data", data}});
                 }));
    server.route("/api/articulos/<arg>/ajustar-stock", Method::Post,
                 conCatalogoId([](Catalogo& c, const QString& id, const QHttpServerRequest& request) {
                     Articulo* a = Rutas::articulo(c, id);
                     if (!a)
                         return noEncontrado();
                     const auto body = http::body(request);
                     if (!body || !body->contains("cantidad") || !(*body)["cantidad"].is_number_integer())
                         return http::invalid({{"cantidad", QStringLiteral("Ingresá una cantidad entera.")}});
                     const qint64 cantidad = (*body)["cantidad"].get<qint64>();
                     a->datos["stock_actual"] = a->datos["stock_actual"].get<qint64>() + cantidad;
                     a->movimientos.append({c.nuevoId("mov-"), cantidad, QStringLiteral("ajuste"), http::raw(*body, "nota"),
                                            QDateTime::currentDateTimeUtc()});
                     return http::json(articuloJson(*a));
                 }));
    server.route("/api/articulos/<arg>", Method::Get, conCatalogoId([](Catalogo& c, const QString& id, const QHttpServerRequest&) {
                     Articulo* a = Rutas::articulo(c, id);
                     return a ? http::json(articuloJson(*a)) : noEncontrado();
                 }));
    server.route("/api/articulos/<arg>", Method::Put,
                 conCatalogoId([](Catalogo& c, const QString& id, const QHttpServerRequest& request) {
                     Articulo* a = Rutas::articulo(c, id);
                     if (!a)
                         return noEncontrado();
                     const auto body = http::body(request);
                     if (!body)
                         return http::noJson();
                     aplicar(a->datos, *body, kCamposArticulo);
                     return http::json(articuloJson(*a));
                 }));
    server.route("/api/articulos", Method::Get, conCatalogo([](Catalogo& c, const QHttpServerRequest& request) {
                     const QString search = request.query().queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded).trimmed();
                     Json items = Json::array();
                     for (const auto& a : c.articulos)
                         if (search.isEmpty() || contiene(a.datos, "descripcion", search) ||
                             contiene(a.datos, "codigo_barras", search) || contiene(a.datos, "codigo_interno", search))
                             if (items.size() < 50)
                                 items.push_back(articuloJson(a));
                     return http::json(pagina(items));
                 }));
    server.route("/api/articulos", Method::Post, conCatalogo([](Catalogo& c, const QHttpServerRequest& request) {
                     const auto body = http::body(request);
                     if (!body)
                         return http::noJson();
                     if (!http::text(*body, "descripcion"))
                         return http::invalid({{"descripcion", QStringLiteral("La descripción es obligatoria.")}});
                     if (!body->contains("precio_venta") || !(*body)["precio_venta"].is_number_integer())
                         return http::invalid({{"precio_venta", QStringLiteral("El precio de venta es obligatorio.")}});
                     Json datos{{"id", c.nuevoId("art-").toStdString()}, {"precio_costo", 0}, {"stock_actual", 0}, {"activo", true}};
                     aplicar(datos, *body, kCamposArticulo);
                     c.articulos.append(Articulo{datos, {}});
                     return http::json(articuloJson(c.articulos.last()), 201);
                 }));

    // ---- customers ----
    server.route("/api/clientes/<arg>/cuenta-corriente", Method::Get,
                 conCatalogoId([](Catalogo& c, const QString& id, const QHttpServerRequest&) {
                     Cliente* cl = Rutas::cliente(c, id);
                     if (!cl)
                         return noEncontrado();
                     Json movimientos = Json::array();
                     for (auto it = cl->cuenta.crbegin(); it != cl->cuenta.crend(); ++it)
                         movimientos.push_back({{"id", it->id.toStdString()}, {"tipo", it->tipo.toStdString()}, {"monto", it->monto},
                                                {"created_at", iso(it->creado).toStdString()}, {"usuario", {{"name", "Demo"}}},
                                                {"nota", http::of(it->nota)}});
                     return http::json(Json{{"saldo", Rutas::saldo(*cl)},
                                            {"limite", cl->datos["limite_cuenta_corriente"]},
                                            {"movimientos", pagina(movimientos)}});
                 }));
    server.route("/api/clientes/<arg>/estadisticas", Method::Get,
                 conCatalogoId([](Catalogo& c, const QString& id, const QHttpServerRequest&) {
                     Cliente* cl = Rutas::cliente(c, id);
                     if (!cl)
                         return noEncontrado();
                     qint64 compras = 0;
                     for (const auto& m : cl->cuenta)
                         if (m.tipo == QLatin1String("venta"))
                             compras += m.monto;
                     const Json cero{{"total", 0}, {"cantidad", 0}};
                     return http::json(Json{{"hoy", cero}, {"mes", {{"total", compras}, {"cantidad", compras ? 1 : 0}}},
                                            {"anio", {{"total", compras}, {"cantidad", compras ? 1 : 0}}}});
                 }));
    server.route("/api/clientes/<arg>/ventas", Method::Get,
                 conCatalogoId([](Catalogo& c, const QString& id, const QHttpServerRequest&) {
                     return Rutas::cliente(c, id) ? http::json(pagina(Json::array())) : noEncontrado();
                 }));
    server.route("/api/clientes/<arg>/pagos", Method::Post,
                 conCatalogoId([](Catalogo& c, const QString& id, const QHttpServerRequest& request) {
                     Cliente* cl = Rutas::cliente(c, id);
                     if (!cl)
                         return noEncontrado();
                     const auto body = http::body(request);
                     if (!body || !body->contains("monto") || !(*body)["monto"].is_number_integer() || (*body)["monto"].get<qint64>() <= 0)
                         return http::invalid({{"monto", QStringLiteral("Ingresá un monto mayor a cero.")}});
                     cl->cuenta.append({c.nuevoId("cc-"), QStringLiteral("pago"), -(*body)["monto"].get<qint64>(),
                                        http::raw(*body, "nota"), QDateTime::currentDateTimeUtc()});
                     return http::json(Json{{"saldo", Rutas::saldo(*cl)}});
                 }));
    server.route("/api/clientes/<arg>", Method::Get, conCatalogoId([](Catalogo& c, const QString& id, const QHttpServerRequest&) {
                     Cliente* cl = Rutas::cliente(c, id);
                     return cl ? http::json(cl->datos) : noEncontrado();
                 }));
    server.route("/api/clientes/<arg>", Method::Put,
                 conCatalogoId([](Catalogo& c, const QString& id, const QHttpServerRequest& request) {
                     Cliente* cl = Rutas::cliente(c, id);
                     if (!cl)
                         return noEncontrado();
                     const auto body = http::body(request);
                     if (!body)
                         return http::noJson();
                     aplicar(cl->datos, *body, kCamposCliente);
                     return http::json(cl->datos);
                 }));
    server.route("/api/clientes", Method::Get, conCatalogo([](Catalogo& c, const QHttpServerRequest& request) {
                     const QString search = request.query().queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded).trimmed();
                     Json items = Json::array();
                     for (const auto& cl : c.clientes)
                         if (search.isEmpty() || contiene(cl.datos, "nombre", search) || contiene(cl.datos, "dni_cuit", search))
                             items.push_back(cl.datos);
                     return http::json(pagina(items));
                 }));
    server.route("/api/clientes", Method::Post, conCatalogo([](Catalogo& c, const QHttpServerRequest& request) {
                     const auto body = http::body(request);
                     if (!body)
                         return http::noJson();
                     if (!http::text(*body, "nombre"))
                         return http::invalid({{"nombre", QStringLiteral("El nombre es obligatorio.")}});
                     // A customer created offline keeps the id the device gave it.
                     const auto idCliente = http::text(*body, "id");
                     Json datos{{"id", (idCliente ? *idCliente : c.nuevoId("cli-")).toStdString()}, {"condicion_iva", "consumidor_final"},
                                {"porcentaje_descuento", 0}, {"activo", true}, {"limite_cuenta_corriente", nullptr}};
                     aplicar(datos, *body, kCamposCliente);
                     c.clientes.append(Cliente{datos, {}});
                     return http::json(datos, 201);
                 }));
}
