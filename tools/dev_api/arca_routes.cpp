/*
 * Plays the tax authority for the demo shops: it keeps each shop's invoicing setup, issues
 * vouchers for sales and hands out links to them. registerArcaRoutes stores the start-up config in
 * gConfig, which configuracion reads to build a shop's setup on first use and emitir reads to
 * decide the authority's answer. Vouchers come from two places, the sale hook facturarSiSePidio
 * and the "facturar" route, and both go through emitir, which writes the result into the sale. A
 * shop that starts without a setup has to save its tax data, ask for a certificate request, load
 * the certificate and then switch "activo" on, in that order.
 */
#include "arca_routes.h"

#include <QCommandLineParser>
#include <QDate>
#include <QHttpServer>
#include <QRandomGenerator>
#include <QUrl>

#include <cmath>
#include <map>

namespace {
using Method = QHttpServerRequest::Method;

// Option names without the leading dashes, as QCommandLineOption takes them. options() declares
// them and fromParser() looks them up, so both must use the same constants.
const QString kOpcion = QStringLiteral("factura-electronica");
const QString kRechazada = QStringLiteral("factura-rechazada");
const QString kPendiente = QStringLiteral("factura-pendiente");

// Read by the sale hook, which has no route of its own.
ArcaRoutesConfig gConfig;

// What the demo shop registered at ARCA when invoicing is on.
const Json kFiscal{{"condicion_iva", "responsable_inscripto"},
                   {"razon_social", "Almacén La Esquina SRL"},
                   {"cuit", "30-71234567-9"},
                   {"domicilio", "Av. Corrientes 1234, CABA"},
                   {"ingresos_brutos", "901-123456-7"},
                   {"inicio_actividades", "2019-03-01"}};

// Puts the invoicing settings on top of the tax data, giving a shop that can issue at once: key,
// certificate and "activo" are all on. The CUIT keeps its dashes here, while one saved through the
// PUT route is stored as digits only, so code that needs the number runs it through digitos.
Json configuracionDemo()
{
    Json c = kFiscal;
    c.update(Json{{"punto_venta", 3},
                  {"concepto", 1},
                  {"ambiente", "homologacion"},
                  {"activo", true},
                  {"tiene_clave", true},
                  {"tiene_certificado", true},
                  {"certificado_vence", "2027-03-01T00:00:00-03:00"}});
    return c;
}

// The shop's setup, made on first use from the start-up flag.
Json& configuracion(Negocio& n)
{
    // An unset n.arca means the flag has not been consulted yet; a null Json means the shop has no
    // setup. Once filled, the value stays with the shop and the flag no longer matters to it. The
    // reference returned points into the shop, so what the handlers write through it is kept.
    if (!n.arca)
        n.arca = gConfig.activa ? configuracionDemo() : Json();
    return *n.arca;
}

// Drops dashes, dots and spaces: "30-71234567-9" becomes "30712345679". Text without digits gives
// an empty string.
QString digitos(const QString& texto)
{
    QString r;
    for (const QChar c : texto)
        if (c.isDigit())
            r.append(c);
    return r;
}

// A shop with no setup holds a null Json, so the object check must come before the lookup of
// "activo".
bool activa(Negocio& n)
{
    const Json& c = configuracion(n);
    return c.is_object() && c.value("activo", false);
}

// The buyer's VAT condition as ARCA codes it, and the document sent.
struct Comprador {
    // These defaults are what a sale without a known customer is invoiced with; compradorDe
    // returns them untouched in that case.
    qint64 condicion = 5;
    qint64 docTipo = 99;
    QString docNro = QStringLiteral("0");
};

// Looks the customer up by the sale's "cliente_id" and falls back to the defaults when the id is
// not a string or matches nobody. A customer without a document keeps the default document but
// still gets their own VAT condition.
Comprador compradorDe(Negocio& n, const Json& venta)
{
    Comprador c;
    const Json& id = venta["cliente_id"];
    const Cliente* cliente = id.is_string() ? n.cliente(http::str(id.get<std::string>())) : nullptr;
    if (!cliente)
        return c;
    const std::string condicion = cliente->datos.value("condicion_iva", "");
    // A missing or unknown condition ends in 5, the same value as for a sale without a customer.
    c.condicion = condicion == "responsable_inscripto" ? 1 : condicion == "exento" ? 4 : condicion == "monotributista" ? 6 : 5;
    const Json& doc = cliente->datos["dni_cuit"];
    if (doc.is_string()) {
        const QString nro = digitos(http::str(doc.get<std::string>()));
        // The length alone picks the document type: "30-71234567-9" has 11 digits and gives 80, an
        // 8-digit number gives 96.
        c.docTipo = nro.size() == 11 ? 80 : 96;
        c.docNro = nro;
    }
    return c;
}

// Takes the rate as a number or as text, so 10.5 and "10.5" give the same result. A line without
// an article object, or an article whose rate is neither, counts as 21.
double alicuotaDe(const Json& item)
{
    const Json& a = item["articulo"].is_object() ? item["articulo"]["alicuota_iva"] : Json();
    if (a.is_number())
        return a.get<double>();
    if (a.is_string())
        return QString::fromStdString(a.get<std::string>()).toDouble();
    return 21.0;
}

// The address the voucher's QR code holds: the agency's checking page with the voucher's data as
// base64 JSON, as printed invoices carry it.
QString qrUrl(const Json& datos)
{
    // The JSON is dumped to UTF-8 bytes first and those bytes are encoded; base64 output is plain
    // ASCII, so fromLatin1 loses nothing.
    return QStringLiteral("https://www.arca.gob.ar/fe/qr/?p=") + QString::fromLatin1(QByteArray::fromStdString(datos.dump()).toBase64());
}

// Asks the stand-in authority for the sale's voucher; the sale keeps it.
Json emitir(Negocio& n, Json& venta)
{
    // The setup must be an object by now, since its fields are read with value(). Both callers
    // check activa() first, which guarantees it.
    const Json& c = configuracion(n);
    const std::string condicionEmisor = c.value("condicion_iva", "monotributista");
    const Comprador comprador = compradorDe(n, venta);
    // The issuer decides first: anyone but a "responsable_inscripto" issues C. Otherwise a buyer
    // with condition 1 gets A and the rest, anonymous buyers included, get B.
    const QString letra = condicionEmisor != "responsable_inscripto" ? QStringLiteral("C")
                          : comprador.condicion == 1                 ? QStringLiteral("A")
                                                                     : QStringLiteral("B");
    const qint64 tipo = letra == QLatin1String("A") ? 1 : letra == QLatin1String("B") ? 6 : 11;
    const qint64 total = venta.value("total", qint64(0));
    // A sale without a subtotal uses its total, which makes the discount factor 1. The lower bound
    // of 1 keeps the division below from dividing by zero on an empty or free sale.
    const qint64 subtotal = std::max<qint64>(1, venta.value("subtotal", total));

    // The VAT per rate of the lines, with the sale's discount spread over them.
    std::map<double, qint64> porAlicuota;
    // Each line is scaled by total / subtotal before it is added to its rate. With a subtotal of
    // 10000 and a total of 9000, a line of 10000 counts as 9000. Letter C skips this, so its map
    // stays empty, the net is the whole total and the VAT is 0.
    if (letra != QLatin1String("C"))
        for (const Json& i : venta["items"])
            porAlicuota[alicuotaDe(i)] += std::llround(double(i.value("subtotal", qint64(0))) * double(total) / double(subtotal));
    Json detalle = Json::array();
    qint64 neto = letra == QLatin1String("C") ? total : 0;
    qint64 iva = 0;
    for (const auto& [alicuota, bruto] : porAlicuota) {
        // Line amounts already include VAT, so the base is found by dividing: 9000 at 21% gives
        // 9000 / 1.21 = 7438 after rounding. The VAT is taken as the remainder, 1562, instead of
        // being computed on its own, so base and VAT add up exactly to the gross amount.
        const qint64 base = std::llround(double(bruto) / (1.0 + alicuota / 100.0));
        detalle.push_back(Json{{"alicuota", alicuota}, {"base", base}, {"importe", bruto - base}});
        neto += base;
        iva += bruto - base;
    }

    const qint64 puntoVenta = c.value("punto_venta", qint64(1));
    const QString ambiente = http::str(c.value("ambiente", "homologacion"));
    const QDate hoy = QDate::currentDate();
    // Starts as a pending voucher with number, CAE, QR and error null; the switch below fills in
    // only what the chosen answer brings. The id is derived from the sale's id, so a second
    // attempt for the same sale keeps the same voucher id.
    Json comprobante{{"id", (QStringLiteral("cmp-") + http::str(venta["id"].get<std::string>())).toStdString()},
                     {"estado", "pendiente"},
                     {"letra", letra.toStdString()},
                     {"tipo", tipo},
                     {"nombre_tipo", ("Factura " + letra).toStdString()},
                     {"punto_venta", puntoVenta},
                     {"importe_total", total},
                     {"importe_neto", neto},
                     {"importe_iva", iva},
                     {"doc_tipo", comprador.docTipo},
                     {"doc_nro", comprador.docNro.toStdString()},
                     {"ambiente", ambiente.toStdString()},
                     {"condicion_iva_receptor", comprador.condicion},
                     {"numero", nullptr},
                     {"numero_completo", nullptr},
                     {"fecha", hoy.toString(Qt::ISODate).toStdString()},
                     {"cae", nullptr},
                     {"cae_vence", nullptr},
                     {"qr_url", nullptr},
                     {"error", nullptr},
                     {"iva_detalle", detalle}};
    switch (gConfig.respuesta) {
    case ArcaRoutesConfig::Respuesta::rechaza:
        comprobante["estado"] = "rechazado";
        comprobante["error"] = "10015: El documento del receptor no es válido (rechazo de prueba).";
        break;
    case ArcaRoutesConfig::Respuesta::demora:
        // No answer: the voucher stays "pendiente" exactly as built above, without a number.
        break;
    case ArcaRoutesConfig::Respuesta::autoriza: {
        // Each letter has its own counter in the shop. It moves only here, so rejected and pending
        // vouchers use up no number and leave no gaps.
        const qint64 numero = ++n.ultimoComprobante[letra];
        QString cae;
        // The CAE is 14 random digits, built as text so that leading zeros survive.
        for (int i = 0; i < 14; ++i)
            cae.append(QChar(u'0' + QRandomGenerator::global()->bounded(10)));
        comprobante["estado"] = "autorizado";
        comprobante["numero"] = numero;
        // Pads the point of sale to 4 places and the number to 8: 3 and 12 give "0003-00000012".
        comprobante["numero_completo"] =
            QStringLiteral("%1-%2").arg(puntoVenta, 4, 10, QLatin1Char('0')).arg(numero, 8, 10, QLatin1Char('0')).toStdString();
        comprobante["cae"] = cae.toStdString();
        comprobante["cae_vence"] = hoy.addDays(10).toString(Qt::ISODate).toStdString();
        comprobante["qr_url"] = qrUrl(Json{{"ver", 1},
                                           {"fecha", hoy.toString(Qt::ISODate).toStdString()},
                                           {"cuit", digitos(http::str(c.value("cuit", ""))).toLongLong()},
                                           {"ptoVta", puntoVenta},
                                           {"tipoCmp", tipo},
                                           {"nroCmp", numero},
                                           {"importe", double(total) / 100.0},
                                           {"moneda", "PES"},
                                           {"ctz", 1},
                                           {"tipoDocRec", comprador.docTipo},
                                           {"nroDocRec", comprador.docNro.toLongLong()},
                                           {"tipoCodAut", "E"},
                                           {"codAut", cae.toLongLong()}})
                                      .toStdString();
        break;
    }
    }
    // Replaces whatever voucher the sale held. A caller that must not lose an authorised one has
    // to check before calling, as the "facturar" route does.
    venta["comprobante_arca"] = comprobante;
    return comprobante;
}

// Builds text with the outer shape of a PEM block around random bytes; there is no real key or
// request inside. Each line encodes 48 bytes, a multiple of 3, so it comes out as 64 characters
// without padding in the middle of the body.
QString pem(const char* etiqueta, int lineas)
{
    QString cuerpo;
    for (int i = 0; i < lineas; ++i) {
        QByteArray bytes(48, Qt::Uninitialized);
        for (char& b : bytes)
            b = char(QRandomGenerator::global()->bounded(256));
        cuerpo += QString::fromLatin1(bytes.toBase64()) + QLatin1Char('\n');
    }
    return QStringLiteral("-----BEGIN %1-----\n%2-----END %1-----\n").arg(QString::fromLatin1(etiqueta), cuerpo);
}

// 422 for a setup the authority would not take; none when it is fine.
std::optional<QHttpServerResponse> rechazoDeDatos(const Json& body)
{
    // Checks run in order and the first failure is the one reported. Only the digits of the CUIT
    // are counted, so dashes are accepted, and its check digit is not verified.
    const QString cuit = digitos(http::text(body, "cuit").value_or(QString()));
    if (cuit.size() != 11)
        return http::invalid({{"cuit", QStringLiteral("El CUIT tiene que tener 11 dígitos.")}});
    if (!http::text(body, "razon_social"))
        return http::invalid({{"razon_social", QStringLiteral("Escribí la razón social.")}});
    const QString condicion = http::text(body, "condicion_iva").value_or(QString());
    if (condicion != QLatin1String("monotributista") && condicion != QLatin1String("responsable_inscripto") &&
        condicion != QLatin1String("exento"))
        return http::invalid({{"condicion_iva", QStringLiteral("Elegí la condición frente al IVA.")}});
    // A missing point of sale falls back to 0 and is refused together with zero and negative ones.
    if (http::integer(body, "punto_venta").value_or(0) <= 0)
        return http::invalid({{"punto_venta", QStringLiteral("Escribí el punto de venta de web services.")}});
    return std::nullopt;
}
} // namespace

QList<QCommandLineOption> ArcaRoutesConfig::options()
{
    return {QCommandLineOption(kOpcion, QStringLiteral("Los negocios facturan electrónicamente (homologación, responsable inscripto).")),
            QCommandLineOption(kRechazada, QStringLiteral("ARCA de prueba rechaza cada factura.")),
            QCommandLineOption(kPendiente, QStringLiteral("ARCA de prueba no responde: cada factura queda pendiente."))};
}

ArcaRoutesConfig ArcaRoutesConfig::fromParser(const QCommandLineParser& parser)
{
    ArcaRoutesConfig c;
    c.activa = parser.isSet(kOpcion);
    // With both flags given, rejection wins over pending.
    c.respuesta = parser.isSet(kRechazada) ? Respuesta::rechaza : parser.isSet(kPendiente) ? Respuesta::demora : Respuesta::autoriza;
    return c;
}

// Leaves the sale untouched unless it asks for "F" and the shop's invoicing is active. The
// returned voucher can be dropped because emitir has already stored it in the sale.
void facturarSiSePidio(Negocio& n, Json& venta)
{
    if (venta.value("tipo_comprobante", "") == "F" && activa(n))
        emitir(n, venta);
}

void registerArcaRoutes(QHttpServer& server, Negocios& negocios, ArcaRoutesConfig config)
{
    // The handlers capture nothing and read gConfig when a request arrives, so it has to be set
    // here. It is one value for the whole process, shared by every shop.
    gConfig = config;
    server.route("/api/arca/estado", Method::Get, negocios.conNegocio([](Negocio& n, const QHttpServerRequest&) {
        const Json& c = configuracion(n);
        if (!c.is_object())
            return http::json(Json{{"activo", false}});
        Json estado{{"activo", c.value("activo", false)}, {"ambiente", c["ambiente"]}};
        // Copies only the fields listed, with null for those not filled in, so key and certificate
        // details stay out of this answer.
        for (const char* k : {"condicion_iva", "razon_social", "cuit", "domicilio", "ingresos_brutos", "inicio_actividades"})
            estado[k] = c.value(k, Json());
        return http::json(estado);
    }));
    server.route("/api/arca/configuracion", Method::Get,
                 negocios.conNegocio([](Negocio& n, const QHttpServerRequest&) { return http::json(configuracion(n)); }));
    server.route("/api/arca/configuracion", Method::Put, negocios.conCuerpo([](Negocio& n, const Json& body) -> QHttpServerResponse {
                     if (auto rechazo = rechazoDeDatos(body))
                         return std::move(*rechazo);
                     Json& c = configuracion(n);
                     // A first save starts with no key, no certificate and invoicing off, the
                     // state the certificate routes then build on.
                     if (!c.is_object())
                         c = Json{{"activo", false}, {"tiene_clave", false}, {"tiene_certificado", false}, {"certificado_vence", nullptr}};
                     // Fields absent from the body keep their stored value. Flags such as
                     // "tiene_certificado" are not in this list, so a client cannot set them here;
                     // they change only through the certificate routes.
                     for (const char* k : {"razon_social", "condicion_iva", "punto_venta", "concepto", "ambiente", "domicilio",
                                           "ingresos_brutos", "inicio_actividades"})
                         if (body.contains(k))
                             c[k] = body[k];
                     c["cuit"] = digitos(http::text(body, "cuit").value_or(QString())).toStdString();
                     if (body.contains("activo") && body["activo"].is_boolean()) {
                         // Only switching on needs a certificate; switching off is accepted at any
                         // time.
                         if (body["activo"].get<bool>() && !c.value("tiene_certificado", false))
                             return http::json(Json{{"message", "Primero cargá el certificado de ARCA."}}, 422);
                         c["activo"] = body["activo"];
                     }
                     return http::json(c);
                 }));
    server.route("/api/arca/probar", Method::Post, negocios.conNegocio([](Negocio& n, const QHttpServerRequest&) {
        const Json& c = configuracion(n);
        if (!c.is_object() || !c.value("tiene_certificado", false))
            return http::json(Json{{"message", "ARCA no aceptó la conexión: falta el certificado."}}, 422);
        Json ultimos = Json::object();
        // Reports the counters of the letters this issuer can use, following the same rule as
        // emitir: A and B for a "responsable_inscripto", C otherwise. If that rule changes, both
        // places must change.
        if (c.value("condicion_iva", "") == "responsable_inscripto") {
            ultimos["A"] = n.ultimoComprobante.value(QStringLiteral("A"));
            ultimos["B"] = n.ultimoComprobante.value(QStringLiteral("B"));
        } else {
            ultimos["C"] = n.ultimoComprobante.value(QStringLiteral("C"));
        }
        return http::json(Json{{"message", "Conexión con ARCA correcta."}, {"ultimos", ultimos}});
    }));
    server.route("/api/arca/pedido-certificado", Method::Post, negocios.conNegocio([](Negocio& n, const QHttpServerRequest&) {
        Json& c = configuracion(n);
        if (!c.is_object())
            return http::json(Json{{"message", "Primero guardá los datos fiscales."}}, 422);
        // A new key makes the loaded certificate useless: invoicing stops until a new one comes.
        c["tiene_clave"] = true;
        c["tiene_certificado"] = false;
        c["certificado_vence"] = nullptr;
        c["activo"] = false;
        const std::string cuit = c.value("cuit", "");
        return http::json(Json{{"archivo", "pedido-" + cuit + ".csr"}, {"csr", pem("CERTIFICATE REQUEST", 8).toStdString()}});
    }));
    server.route("/api/arca/certificado", Method::Post, negocios.conCuerpo([](Negocio& n, const Json& body) {
                     Json& c = configuracion(n);
                     if (!c.is_object() || !c.value("tiene_clave", false))
                         return http::json(Json{{"message", "Primero generá el pedido de certificado."}}, 422);
                     const QString certificado = http::raw(body, "certificado").value_or(QString());
                     // Only the PEM header is looked for; the content is not parsed.
                     if (!certificado.contains(QStringLiteral("-----BEGIN CERTIFICATE-----")))
                         return http::invalid({{"certificado", QStringLiteral("Eso no parece un certificado (.crt).")}});
                     c["tiene_certificado"] = true;
                     // The expiry is set to two years from now, not read from the certificate.
                     // Loading one does not switch invoicing on: that takes a PUT with "activo"
                     // true.
                     c["certificado_vence"] = iso(QDateTime::currentDateTimeUtc().addYears(2)).toStdString();
                     return http::json(c);
                 }));
    server.route("/api/ventas/<arg>/facturar", Method::Post,
                 negocios.conNegocioId([](Negocio& n, const QString& id, const QHttpServerRequest&) {
                     Registro* venta = n.venta(id);
                     if (!venta)
                         return http::notFound();
                     if (!activa(n))
                         return http::json(Json{{"message", "La factura electrónica no está activada."}}, 422);
                     if (venta->datos.value("estado", "") == "anulada")
                         return http::json(Json{{"message", "La venta está anulada."}}, 422);
                     const Json& actual = venta->datos["comprobante_arca"];
                     // An authorised voucher is returned as it is, so repeating the request
                     // neither takes a new number nor changes the sale. Rejected and pending ones
                     // go on to be issued again.
                     if (actual.is_object() && actual.value("estado", "") == "autorizado")
                         return http::json(actual);
                     venta->cambiado = QDateTime::currentDateTimeUtc();
                     return http::json(emitir(n, venta->datos));
                 }));
    server.route("/api/ventas/<arg>/factura/enlace", Method::Post,
                 negocios.conNegocioId([](Negocio& n, const QString& id, const QHttpServerRequest& request) {
                     const Registro* venta = n.venta(id);
                     // A sale that does not exist yields a null voucher here and gets the same 422
                     // as one without an authorised invoice.
                     const Json comprobante = venta ? venta->datos["comprobante_arca"] : Json();
                     if (!comprobante.is_object() || comprobante.value("estado", "") != "autorizado")
                         return http::json(Json{{"message", "La venta no tiene una factura autorizada."}}, 422);
                     // Starts from the request's own URL so the link keeps the scheme, host and
                     // port the client used to reach this server; only the path is replaced and
                     // the query cleared.
                     QUrl enlace = request.url();
                     enlace.setPath(QStringLiteral("/publico/facturas/") + id);
                     enlace.setQuery(QString());
                     const QString texto = QStringLiteral("Hola! Te mandamos tu factura: ") + enlace.toString();
                     // The message holds spaces and a URL of its own, so it is percent-encoded to
                     // travel as one query value.
                     return http::json(Json{{"enlace", enlace.toString().toStdString()},
                                            {"whatsapp", ("https://wa.me/?text=" + QUrl::toPercentEncoding(texto)).toStdString()}});
                 }));
}
