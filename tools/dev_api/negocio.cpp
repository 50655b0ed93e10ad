#include "negocio.h"

#include "demo_shop.h"

// Converting to UTC first makes the text end in Z: 09:00 at UTC-3 is written as 12:00:00.000Z,
// whatever zone the value was held in.
QString iso(const QDateTime& d)
{
    return d.toUTC().toString(Qt::ISODateWithMs);
}

// Null, a number or text that is not an ISO date gives an invalid QDateTime instead of an error;
// articuloJson reads that as no limit on that side. A bare date parses as the start of that day in
// local time.
QDateTime parsearFecha(const Json& v)
{
    return v.is_string() ? QDateTime::fromString(http::str(v.get<std::string>()), Qt::ISODateWithMs) : QDateTime();
}

Json articuloJson(const Articulo& a, const QDateTime& instante)
{
    // Works on a copy, so the computed members do not reach the stored record. Because the copy is
    // not const, indexing a promotion member that is absent adds it as null rather than failing.
    Json j = a.datos;
    const QDateTime desde = parsearFecha(j["promocion_desde"]);
    // For a bare date this is the first instant of the day, so an end on the 10th moves to the
    // 11th at 00:00 and then back one millisecond, to 23:59:59.999 on the 10th. A full timestamp
    // is longer than ten characters and is used exactly as given.
    QDateTime hasta = parsearFecha(j["promocion_hasta"]);
    // A bare date (as the article form sends it) runs to the end of that day.
    if (j["promocion_hasta"].is_string() && j["promocion_hasta"].get<std::string>().size() == 10)
        hasta = hasta.addDays(1).addMSecs(-1);
    // A promotion needs an integer price; the dates are optional and both ends are inclusive. With
    // no dates it is in force at once and without end, and with just a start it runs on from
    // there.
    const bool vigente = j["precio_promocional"].is_number_integer() && (!desde.isValid() || instante >= desde) &&
                         (!hasta.isValid() || instante <= hasta);
    j["promocion_vigente"] = vigente;
    j["precio_vigente"] = vigente ? j["precio_promocional"] : j["precio_venta"];
    return j;
}

Json movimientoStockJson(const MovimientoStock& m)
{
    return Json{{"id", m.id.toStdString()}, {"cantidad", m.cantidad}, {"motivo", m.motivo.toStdString()},
                {"nota", http::of(m.nota)},  {"usuario", m.usuario}, {"created_at", iso(m.creado).toStdString()}};
}

namespace {

// Copies just the listed keys that the form carries: an absent key keeps its stored value, while a
// key sent as null overwrites it with null. Keys outside the list, such as `id`, are ignored, so a
// form cannot replace a record's identity.
void aplicar(Registro& destino, const Json& form, std::initializer_list<const char*> claves)
{
    for (const char* k : claves)
        if (form.contains(k))
            destino.datos[k] = form[k];
    // Stamped even when the form changed no value, so the record counts as changed after each
    // call.
    destino.cambiado = QDateTime::currentDateTimeUtc();
}

} // namespace

// Leaves the barcode index alone, which suits an article not yet added to a business.
// `stock_actual` is overwritten here without a movement; moverStock is the one that records why
// the stock changed.
void aplicarArticulo(Articulo& a, const Json& form)
{
    aplicar(a, form,
            {"descripcion", "codigo_barras", "codigo_interno", "marca", "rubro", "imagen_url", "precio_costo", "precio_venta",
             "precio_promocional", "promocion_desde", "promocion_hasta", "stock_actual", "stock_minimo", "alicuota_iva", "activo"});
}

void aplicarCliente(Cliente& c, const Json& form)
{
    aplicar(c, form,
            {"nombre", "dni_cuit", "condicion_iva", "direccion", "telefono", "email", "zona", "porcentaje_descuento",
             "limite_cuenta_corriente", "activo"});
}

// `stock_actual` must already hold a number, since null cannot be read as an integer. There is no
// lower limit: taking 5 from a stock of 3 leaves -2. The movement and the article share one
// instant, and the movement is credited to the person whose request is being answered.
void moverStock(Negocio& n, Articulo& a, qint64 cantidad, const QString& motivo, const std::optional<QString>& nota)
{
    const QDateTime ahora = QDateTime::currentDateTimeUtc();
    a.datos["stock_actual"] = a.datos["stock_actual"].get<qint64>() + cantidad;
    a.movimientos.append({n.nuevoId("mov-"), cantidad, motivo, nota, ahora, n.persona});
    a.cambiado = ahora;
}

Articulo& Negocio::agregarArticulo(Articulo a)
{
    // The size before the append is the position the article is about to take, so the index must
    // be filled first; the code must also be read before `a` is moved from. Positions are appended
    // in growing order, which articuloConCodigo relies on to find the earliest article.
    if (const auto codigo = http::raw(a.datos, "codigo_barras"))
        _porCodigo[*codigo].append(articulos.size());
    articulos.append(std::move(a));
    // The reference points into the list, so it holds only until a later addition makes the list
    // reallocate.
    return articulos.last();
}

void Negocio::cambiarArticulo(Articulo& a, const Json& form)
{
    // The position comes from the element's address, so `a` must be the element inside
    // `articulos`; a copy would give a meaningless position.
    const qsizetype posicion = &a - articulos.constData();
    // Read before the form is applied, because afterwards the old code is gone and its index entry
    // could not be found.
    const auto antes = http::raw(a.datos, "codigo_barras");
    aplicarArticulo(a, form);
    const auto despues = http::raw(a.datos, "codigo_barras");
    if (antes == despues)
        return;
    // With no previous code there is nothing to remove, and the end iterator skips the block. An
    // entry left without positions is erased, so codes no longer in use do not pile up in the
    // index.
    if (auto it = antes ? _porCodigo.find(*antes) : _porCodigo.end(); it != _porCodigo.end()) {
        it->removeOne(posicion);
        if (it->isEmpty())
            _porCodigo.erase(it);
    }
    if (despues) {
        QList<qsizetype>& posiciones = _porCodigo[*despues];
        // Inserted in order rather than appended, so the earliest article still comes first:
        // adding position 5 to {2, 9} gives {2, 5, 9}.
        posiciones.insert(std::lower_bound(posiciones.begin(), posiciones.end(), posicion), posicion);
    }
}

// `salvo` is compared by address, so it must point into `articulos`. With positions {4, 9} for a
// code, leaving out the article at 4 answers the one at 9, which is how an article can be checked
// against the others without matching itself.
Articulo* Negocio::articuloConCodigo(const QString& codigo, const Articulo* salvo)
{
    const auto it = _porCodigo.constFind(codigo);
    if (it == _porCodigo.constEnd())
        return nullptr;
    for (const qsizetype posicion : *it)
        if (&articulos[posicion] != salvo)
            return &articulos[posicion];
    return nullptr;
}

// Closed registers stay in the list, so both the state and the device have to match. The pointer
// leads into `cajas` and lasts until that list grows.
Registro* Negocio::cajaAbierta(const QString& deviceId)
{
    for (auto& c : cajas)
        if (c.datos["estado"] == "abierta" && c.datos["device_id"] == deviceId.toStdString())
            return &c;
    return nullptr;
}

// Accounts of the same tenant share one business, kept in memory for as long as this object lives.
// The pointer leads into the hash, and inserting another tenant's business may move the values, so
// use it within the request and do not store it.
Negocio* Negocios::de(const QHttpServerRequest& request)
{
    const auto session = _shop.session(request);
    if (!session)
        return nullptr;
    auto it = _negocios.find(session->tenantId);
    if (it == _negocios.end()) {
        Negocio nuevo = Negocio::demo();
        // Runs before `persona` is set below, so the generated sales belong to "Demo" and not to
        // whoever happened to make the first request.
        nuevo.agregarComercioGrande(_articulosExtra, _ventasExtra);
        it = _negocios.insert(session->tenantId, std::move(nuevo));
    }
    // Set again on each call, since the business outlives the request and the next one may come
    // from another account of the same tenant.
    it->persona = vendedor(request);
    return &*it;
}

Json Negocios::vendedor(const QHttpServerRequest& request) const
{
    const auto session = _shop.session(request);
    // Without a session, or when the session's user is not found, the answer falls back to the
    // name "Demo" with no id.
    const DemoUser* u = session ? _shop.user(session->userId) : nullptr;
    return u ? Json{{"id", u->id.toStdString()}, {"name", u->name.toStdString()}} : Json{{"name", "Demo"}};
}

Negocio Negocio::demo()
{
    Negocio c;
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
    // Counts from 1 and drives the barcode, the internal code, the tax rate and the promotions, so
    // reordering the table changes which articles get them.
    int n = 0;
    for (const auto& b : base) {
        ++n;
        // The counter is shared by all prefixes: the first article takes art-1 and its two
        // movements mov-2 and mov-3, so the second article is art-4.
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
            // Multiplying before dividing keeps the sum in whole numbers: 110000 * 85 / 100 is
            // 93500, whereas 85 / 100 on its own would be 0.
            a["precio_promocional"] = b.precio * 85 / 100;
            a["promocion_desde"] = iso(ahora.addDays(-2)).toStdString();
            a["promocion_hasta"] = iso(ahora.addDays(5)).toStdString();
        }
        Articulo articulo;
        articulo.datos = a;
        articulo.cambiado = ahora;
        // The two movements add up to the current stock: for 24 units, 30 came in and 6 went out.
        // The omitted last member leaves "Demo" as the author.
        articulo.movimientos = {{c.nuevoId("mov-"), b.stock + 6, QStringLiteral("compra"), std::nullopt, ahora.addDays(-10)},
                                {c.nuevoId("mov-"), -6, QStringLiteral("venta"), std::nullopt, ahora.addDays(-1)}};
        c.agregarArticulo(std::move(articulo));
    }
    const struct {
        const char* nombre;
        const char* dni;
        const char* condicion;
        const char* telefono;
        qint64 descuento;
        // No value becomes null in the record, which is distinct from a limit of 0, so both cases
        // are present in the table.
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
        // Optional texts are tested first because a null pointer cannot be turned into a JSON
        // string; they become null members instead.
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
        Cliente cliente;
        cliente.datos = j;
        cliente.cambiado = ahora;
        // The account's entries add up to the debt in the table: for 1850000, a sale of 2350000
        // and a payment of -500000. A customer who owes nothing gets an empty account.
        if (d.deuda > 0) {
            cliente.cuenta.append({c.nuevoId("cc-"), QStringLiteral("venta"), d.deuda + 500000, std::nullopt, ahora.addDays(-20)});
            cliente.cuenta.append({c.nuevoId("cc-"), QStringLiteral("pago"), -500000, QStringLiteral("Pago parcial"), ahora.addDays(-3)});
        }
        c.clientes.append(cliente);
    }
    const struct {
        const char* nombre;
        const char* cuit;
        const char* contacto;
        const char* telefono;
        bool activo;
        qint64 deuda;
    } proveedores[] = {
        {"Distribuidora del Sur", "30-70111222-4", "Marta Ríos", "11 4777-1000", true, 4850000},
        {"Lácteos La Pradera", "30-65432198-7", nullptr, "11 4222-3344", true, 0},
        {"Mayorista El Puerto", nullptr, "Jorge Paz", nullptr, false, 0},
    };
    for (const auto& d : proveedores) {
        Proveedor proveedor;
        proveedor.datos = Json{{"id", c.nuevoId("prov-").toStdString()},
                               {"nombre", d.nombre},
                               {"cuit", d.cuit ? Json(d.cuit) : Json()},
                               {"contacto", d.contacto ? Json(d.contacto) : Json()},
                               {"direccion", nullptr},
                               {"telefono", d.telefono ? Json(d.telefono) : Json()},
                               {"email", nullptr},
                               {"activo", d.activo}};
        proveedor.cambiado = ahora;
        // Same scheme as the customers, with a purchase as the charge: 4850000 is 5850000 bought
        // less 1000000 paid.
        if (d.deuda > 0) {
            proveedor.cuenta.append({c.nuevoId("cc-"), QStringLiteral("compra"), d.deuda + 1000000, QStringLiteral("Factura A-0001-00001234"), ahora.addDays(-15)});
            proveedor.cuenta.append({c.nuevoId("cc-"), QStringLiteral("pago"), -1000000, std::nullopt, ahora.addDays(-4)});
        }
        c.proveedores.append(proveedor);
    }
    return c;
}

void Negocio::agregarComercioGrande(int cantidadArticulos, int cantidadVentas)
{
    // Sales are skipped too, even if some were asked for: their lines pick from the generated
    // articles, and the remainder by `cantidadArticulos` below needs it above zero.
    if (cantidadArticulos <= 0)
        return;
    const QDateTime ahora = QDateTime::currentDateTimeUtc();
    static const char* const marcas[] = {"Campo Verde", "La Pradera", "Crocante", "Brillo", "Dulce Sur", "Burbuja"};
    static const char* const rubros[] = {"Almacén", "Lácteos", "Bebidas", "Limpieza", "Kiosco", "Perfumería", "Varios"};
    // Position of the first generated article; the sales add their offsets to it, so they use the
    // generated articles and not the demo ones.
    const qsizetype primero = articulos.size();
    articulos.reserve(primero + cantidadArticulos);
    for (int i = 1; i <= cantidadArticulos; ++i) {
        // The multiplier scatters the prices while keeping them the same on each run: article 1
        // costs 57919, and article 200 costs 50000 + 1583800 % 900000 = 733800.
        const qint64 precio = 50000 + (i * 7919) % 900000;
        Articulo a;
        // The barcode is 78 plus eleven digits, thirteen in total like the demo ones, which start
        // with 77, so the two sets cannot collide. Stock goes from 0 to 49 and round again, which
        // puts six of every fifty articles at or below the minimum of 5.
        a.datos = Json{{"id", nuevoId("art-").toStdString()},
                       {"descripcion", QStringLiteral("Artículo surtido %1").arg(i).toStdString()},
                       {"codigo_barras", QStringLiteral("78%1").arg(i, 11, 10, QLatin1Char('0')).toStdString()},
                       {"codigo_interno", QStringLiteral("GEN-%1").arg(i).toStdString()},
                       {"marca", marcas[i % 6]},
                       {"rubro", rubros[i % 7]},
                       {"imagen_url", nullptr},
                       {"precio_costo", precio * 6 / 10},
                       {"precio_venta", precio},
                       {"precio_promocional", nullptr},
                       {"promocion_desde", nullptr},
                       {"promocion_hasta", nullptr},
                       {"stock_actual", i % 50},
                       {"stock_minimo", 5},
                       {"alicuota_iva", i % 7 == 0 ? "10.5" : "21"},
                       {"activo", true}};
        if (i % 10 == 0) {
            a.datos["precio_promocional"] = precio * 85 / 100;
            a.datos["promocion_desde"] = iso(ahora.addDays(-2)).toStdString();
            a.datos["promocion_hasta"] = iso(ahora.addDays(5)).toStdString();
        }
        a.cambiado = ahora;
        agregarArticulo(std::move(a));
    }
    // Oldest first, as sales are kept; one to three lines each.
    static const char* const formas[] = {"efectivo", "tarjeta", "transferencia", "mercado_pago"};
    ventas.reserve(ventas.size() + cantidadVentas);
    for (int v = 0; v < cantidadVentas; ++v) {
        const QString id = nuevoId("ven-");
        // Spreads the sales evenly: with 4 of them, the first falls 365 days ago and the last
        // 91.25 days ago. The qint64 matters, since a year in seconds times 69 sales is already
        // more than 32 bits can hold.
        const QDateTime cuando = ahora.addSecs(-qint64(365) * 24 * 3600 * (cantidadVentas - v) / cantidadVentas);
        Json items = Json::array();
        qint64 subtotal = 0;
        for (int l = 0; l <= v % 3; ++l) {
            // The offset wraps round the generated articles: in a catalogue of 1000, sale 4 has
            // two lines, at offsets 124 and 131, with quantities 1 and 2. The list does not grow
            // in this loop, so the reference stays valid.
            const Articulo& a = articulos[primero + (qsizetype(v) * 31 + l * 7) % cantidadArticulos];
            const qint64 cantidad = 1 + (v + l) % 4;
            const qint64 precioUnitario = a.datos["precio_venta"].get<qint64>();
            items.push_back(Json{{"id", QStringLiteral("%1-%2").arg(id).arg(l + 1).toStdString()},
                                 {"articulo_id", a.datos["id"]},
                                 {"articulo", {{"descripcion", a.datos["descripcion"]}, {"alicuota_iva", a.datos["alicuota_iva"]}}},
                                 {"cantidad", cantidad},
                                 {"precio_unitario", precioUnitario},
                                 {"subtotal", cantidad * precioUnitario}});
            subtotal += cantidad * precioUnitario;
        }
        Registro venta;
        // With no discount, `total` equals `subtotal`. Number and id come from the business's own
        // counters, so sales made later continue after these.
        venta.datos = Json{{"id", id.toStdString()},
                           {"numero", ++ultimoNumeroVenta},
                           {"cliente_id", nullptr},
                           {"forma_pago", formas[v % 4]},
                           {"tipo_comprobante", "X"},
                           {"subtotal", subtotal},
                           {"descuento", 0},
                           {"total", subtotal},
                           {"estado", "completada"},
                           {"device_id", "demo-device"},
                           {"mp_order_id", nullptr},
                           {"created_at", iso(cuando).toStdString()},
                           {"vendedor", persona},
                           {"cliente", nullptr},
                           {"items", std::move(items)}};
        // The time of generation, not the past date in `created_at`: for a pull that asks what
        // changed, these sales are new now.
        venta.cambiado = ahora;
        ventas.append(std::move(venta));
    }
}
