/*
 * Turns an invoice, its issuer and its sale into a document, laid out for A4 or as one long
 * receipt, and from there into PDF bytes. documentoFactura fills an Armado with references to the
 * three models; its small methods return blocks, which a4 or rollo puts in order. The invoice
 * letter steers the amounts: for A the A4 table and the totals show them net of VAT, with the tax
 * listed apart. Amounts stay in whole cents until dinero writes them.
 */
#include "screens/ventas/factura_pdf.h"

#include "core/formato/formato.h"
#include "services/documentos/archivo_de_documento.h"

#include <QStringList>

#include <cmath>

using namespace documento;

namespace {
const QColor kGris(91, 99, 134);
const QColor kFondoPrueba(255, 233, 199);
const QColor kFondoEncabezado(243, 244, 248);

// A missing or unknown key gives an empty text, so the issuer's block keeps a blank line there
// instead of a wrong tax status.
QString condicionDelEmisor(const std::optional<QString>& clave)
{
    if (clave == QStringLiteral("monotributista"))
        return QStringLiteral("Responsable Monotributo");
    if (clave == QStringLiteral("responsable_inscripto"))
        return QStringLiteral("IVA Responsable Inscripto");
    if (clave == QStringLiteral("exento"))
        return QStringLiteral("IVA Sujeto Exento");
    return {};
}

// Codes other than 1, 4 and 6 all read as final consumer.
QString condicionDelComprador(qint64 codigo)
{
    switch (codigo) {
    case 1:
        return QStringLiteral("IVA Responsable Inscripto");
    case 4:
        return QStringLiteral("IVA Sujeto Exento");
    case 6:
        return QStringLiteral("Responsable Monotributo");
    default:
        return QStringLiteral("Consumidor Final");
    }
}

// Cents become pesos at this last step: 150050 is passed on as 1500.5.
QString dinero(qint64 centavos) { return pesos(double(centavos) / 100.0); }

// "21" for a whole rate, "10,5" otherwise.
QString alicuotaTexto(double alicuota)
{
    if (alicuota == std::floor(alicuota))
        return QString::number(qint64(alicuota));
    return QString::number(alicuota).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Holds references, so it must not outlive the three models; documentoFactura uses it within one
// call. The first four members are filled by position, and escala and letraA are derived from
// ticket and c, so they have to stay declared after them.
struct Armado {
    const ComprobanteArcaModel& c;
    const ArcaEstado& emisor;
    const VentaModel& venta;
    bool ticket;
    double escala = ticket ? 0.82 : 1.0;
    bool letraA = c.letra == QLatin1String("A");

    // Sizes are given for A4 and shrink on the receipt: 10 becomes 8.2.
    Estilo estilo(QColor color = Qt::black, bool fuerte = false, double tam = 10) const { return {tam * escala, fuerte, color}; }
    Estilo negrita(double tam) const { return estilo(Qt::black, true, tam); }

    // A line amount made net of its VAT for letter A.
    qint64 unitario(qint64 centavos, double alicuota) const
    {
        // Other letters show the amount as it was charged.
        if (!letraA)
            return centavos;
        // At 21%, 12100 cents become 10000. The result is rounded to the nearest cent.
        return std::llround(double(centavos) / (1.0 + alicuota / 100.0));
    }

    Bloque fila(const QString& etiqueta, qint64 centavos, bool grande = false) const
    {
        const Estilo e = grande ? negrita(13) : estilo();
        // The namespace is spelled out because this method's own name hides the free function. In
        // a cell the first number is a fixed width and the second a share of the remaining room.
        return documento::fila({{texto(etiqueta, e), 0, 1}, {texto(dinero(centavos), e, Qt::AlignRight), 0, 1}},
                               Qt::AlignVCenter);
    }

    Bloque bandaDePrueba() const
    {
        // An empty block lets both layouts include the band without a test of their own.
        if (!c.esPrueba())
            return nada();
        return columna({caja(texto(QStringLiteral("COMPROBANTE DE PRUEBA (homologación) - SIN VALIDEZ FISCAL"), negrita(9),
                                   Qt::AlignHCenter),
                             Marco{4, 4, 4, 4, Qt::transparent, 0, kFondoPrueba}),
                        espacio(6)});
    }

    Bloque emisorLineas() const
    {
        // A missing company name still takes its line, while a missing address drops its own.
        QList<Bloque> l{texto(emisor.razonSocial.value_or(QString()), negrita(13))};
        if (emisor.domicilio)
            l.append(texto(*emisor.domicilio, estilo(Qt::black, false, 9)));
        l.append(texto(condicionDelEmisor(emisor.condicionIva), estilo(Qt::black, false, 9)));
        return columna(l);
    }

    Bloque comprobanteLineas(Qt::Alignment a) const
    {
        const Estilo chico = estilo(Qt::black, false, 9);
        QList<Bloque> l{texto(c.nombreTipo.toUpper(), negrita(13), a),
                        texto(QStringLiteral("N° ") + c.numeroCompleto.value_or(QStringLiteral("-")), negrita(11), a),
                        texto(QStringLiteral("Fecha: ") + fecha(c.fecha), chico, a),
                        texto(QStringLiteral("CUIT: ") + emisor.cuit.value_or(QString()), chico, a)};
        if (emisor.ingresosBrutos)
            l.append(texto(QStringLiteral("Ingresos Brutos: ") + *emisor.ingresosBrutos, chico, a));
        // The start date is stored as ISO text and has to be parsed before fecha can write it.
        if (emisor.inicioActividades)
            l.append(texto(QStringLiteral("Inicio de actividades: ") + fecha(fechaIso(*emisor.inicioActividades)), chico, a));
        return columna(l);
    }

    Bloque cajaDeLetra() const
    {
        // Padded to three digits: type 6 prints as "COD. 006".
        const QString codigo = QStringLiteral("COD. %1").arg(c.tipo, 3, 10, QLatin1Char('0'));
        return caja(columna({texto(c.letra, negrita(24), Qt::AlignHCenter),
                             texto(codigo, estilo(Qt::black, false, 7), Qt::AlignHCenter)}),
                    Marco{4, 4, 0, 0, Qt::black, 1.2, Qt::transparent});
    }
    // The box is 46 wide on A4 and 37.72 on the receipt, in step with the scaled letter inside it.
    double anchoDeLetra() const { return 46 * escala; }

    Bloque comprador() const
    {
        QStringList partes;
        // For type 99 documentoDelComprador would answer "Consumidor final", which would then
        // stand beside the tax status that often says the same.
        if (c.docTipo != 99)
            partes.append(documentoDelComprador(c));
        partes.append(condicionDelComprador(c.condicionIvaReceptor));
        return caja(columna({texto(venta.clienteNombre.value_or(QStringLiteral("Consumidor final")), negrita(10)),
                             texto(partes.join(QStringLiteral(" · ")), estilo(Qt::black, false, 9))}),
                    Marco{6, 6, 6, 6, kGris, 0.5, Qt::transparent});
    }

    // A sale without loaded items counts as one with none.
    QList<VentaItemModel> lineas() const { return venta.items.value_or(QList<VentaItemModel>()); }

    // Needs exactly the four texts of a row, in column order. Heading and items both pass through
    // here, so their columns line up: 40 for the quantity, then shares of 4, 1.4 and 1.4. Of 500
    // in width, 460 remain, about 271 for the description and 95 for each amount.
    QList<Celda> celdasDeTabla(const QStringList& textos, Estilo e) const
    {
        auto celda = [&](int i, Qt::Alignment a) { return caja(texto(textos[i], e, a), Marco::parejo(5)); };
        return {{celda(0, Qt::AlignRight), 40, 0},
                {celda(1, Qt::AlignLeft), 0, 4},
                {celda(2, Qt::AlignRight), 0, 1.4},
                {celda(3, Qt::AlignRight), 0, 1.4}};
    }

    Bloque encabezadoDeTabla() const
    {
        const QStringList t{QStringLiteral("CANT."), QStringLiteral("DESCRIPCIÓN"),
                            letraA ? QStringLiteral("P. UNIT. S/IVA") : QStringLiteral("P. UNIT."),
                            letraA ? QStringLiteral("SUBTOTAL S/IVA") : QStringLiteral("SUBTOTAL")};
        return caja(documento::fila(celdasDeTabla(t, estilo(kGris, true, 8))), Marco{0, 0, 0, 0, Qt::transparent, 0, kFondoEncabezado});
    }

    Bloque filaDeTabla(const VentaItemModel& i) const
    {
        // Unit price and subtotal are made net separately, so they may not multiply out to the
        // cent. Three units at 1000 with 21% show 826 each and 2479 in all, not 2478.
        const QStringList t{QString::number(i.cantidad), i.articuloDescripcion, dinero(unitario(i.precioUnitario, i.alicuota)),
                            dinero(unitario(i.subtotal, i.alicuota))};
        return documento::fila(celdasDeTabla(t, estilo()));
    }

    // The receipt has no table: the description takes a full line, with the quantity, the price
    // and the subtotal under it.
    Bloque lineaDeTicket(const VentaItemModel& i) const
    {
        const QString detalle = QString::number(i.cantidad) + QStringLiteral(" x ") + dinero(i.precioUnitario);
        return columna({texto(i.articuloDescripcion, estilo()),
                        documento::fila({{texto(detalle, estilo(kGris, false, 9)), 0, 1},
                                         {texto(dinero(i.subtotal), estilo(), Qt::AlignRight), 0, 1}},
                                        Qt::AlignVCenter, 6),
                        espacio(3)});
    }

    Bloque totales() const
    {
        QList<Bloque> t;
        if (letraA) {
            // Adds up the net subtotals just as the table prints them, each already rounded, to
            // compare with the invoice's own net amount.
            qint64 neto = 0;
            for (const VentaItemModel& i : lineas())
                neto += unitario(i.subtotal, i.alicuota);
            // The invoice's net is what was billed, so a larger sum of lines is explained by a
            // discount: lines of 20000 against a net of 18000 print -2000.
            if (neto > c.importeNeto)
                t.append(fila(QStringLiteral("Bonificación"), c.importeNeto - neto));
            t.append(fila(QStringLiteral("Importe neto gravado"), c.importeNeto));
            for (const IvaDetalle& iva : c.ivaDetalle)
                t.append(fila(QStringLiteral("IVA ") + alicuotaTexto(iva.alicuota) + QStringLiteral("%"), iva.importe));
        } else if (venta.descuento.value_or(0) > 0) {
            // The discount is stored as a positive amount and printed with a minus sign. The test
            // above has already ruled out an unset one.
            t.append(fila(QStringLiteral("Descuento"), -*venta.descuento));
        }
        t.append(fila(QStringLiteral("TOTAL"), c.importeTotal, true));
        // Letter A has its VAT broken down above and letter C is left out, so this note goes to
        // the others, such as B.
        if (!letraA && c.letra != QLatin1String("C"))
            t.append(texto(QStringLiteral("Régimen de Transparencia Fiscal al Consumidor (Ley 27.743) - IVA contenido: ") +
                               dinero(c.importeIva),
                           estilo(kGris, false, 8), Qt::AlignRight));
        return columna(t);
    }

    Bloque autorizacion() const
    {
        QList<Celda> celdas;
        // Without a QR address the cell is left out, and the authorisation text moves to the start
        // of the row. The code's side and its cell share one measure, 80 on A4 and 65.6 on the
        // receipt.
        if (c.qrUrl)
            celdas.append({qr(*c.qrUrl, 80 * escala), 80 * escala, 0});
        celdas.append({espacio(0), 10, 0});
        celdas.append({columna({texto(QStringLiteral("Comprobante autorizado por ARCA"), negrita(9)),
                                texto(QStringLiteral("CAE: ") + c.cae.value_or(QString()), negrita(10)),
                                texto(QStringLiteral("Vencimiento del CAE: ") + fecha(c.caeVence), estilo(Qt::black, false, 9))}),
                       0, 1});
        return documento::fila(celdas, Qt::AlignVCenter);
    }

    Documento a4() const
    {
        Documento d;
        // Issuer and invoice details take equal shares on both sides of the fixed letter box,
        // which keeps the box in the middle.
        d.encabezado = columna({bandaDePrueba(),
                                documento::fila({{emisorLineas(), 0, 1},
                                                 {espacio(0), 12, 0},
                                                 {cajaDeLetra(), anchoDeLetra(), 0},
                                                 {espacio(0), 12, 0},
                                                 {comprobanteLineas(Qt::AlignRight), 0, 1}}),
                                regla(kGris)});
        d.pie = columna({regla(kGris), autorizacion()});
        d.cuerpo.append({comprador(), {}});
        d.cuerpo.append({espacio(12), {}});
        // One heading block, shared by pointer among the item rows instead of copied into each.
        const auto encabezado = std::make_shared<Bloque>(encabezadoDeTabla());
        const QList<VentaItemModel> items = lineas();
        // The heading travels with the items, so with none of them it has to be added as a block
        // of its own.
        if (items.isEmpty())
            d.cuerpo.append({*encabezado, {}});
        for (const VentaItemModel& i : items)
            d.cuerpo.append({filaDeTabla(i), encabezado});
        d.cuerpo.append({espacio(12), {}});
        // The totals keep to a column 260 wide at the right, under the amounts of the table.
        d.cuerpo.append({alineado(totales(), 260, Qt::AlignRight), {}});
        return d;
    }

    Documento rollo() const
    {
        Documento d;
        d.anchoPagina = 226.77;
        // No fixed height: the receipt is as long as its content.
        d.altoPagina = std::nullopt;
        d.margen = 8;
        QList<Bloque> b{bandaDePrueba(),
                        emisorLineas(),
                        espacio(4),
                        documento::fila({{cajaDeLetra(), anchoDeLetra(), 0},
                                         {espacio(0), 8, 0},
                                         {comprobanteLineas(Qt::AlignLeft), 0, 1}},
                                        Qt::AlignVCenter),
                        regla(kGris),
                        comprador(),
                        regla(kGris)};
        for (const VentaItemModel& i : lineas())
            b.append(lineaDeTicket(i));
        b.append({regla(kGris), totales(), espacio(8), autorizacion()});
        // The whole receipt goes in as a single block with no heading to carry, unlike the A4 body
        // with its entry per item.
        d.cuerpo.append({columna(b), {}});
        return d;
    }
};
} // namespace

// Types 80 and 96 are named with their number; any other, 99 included, reads as a final consumer
// and its number is not shown.
QString documentoDelComprador(const ComprobanteArcaModel& c)
{
    if (c.docTipo == 80)
        return QStringLiteral("CUIT ") + c.docNro;
    if (c.docTipo == 96)
        return QStringLiteral("DNI ") + c.docNro;
    return QStringLiteral("Consumidor final");
}

Documento documentoFactura(const ComprobanteArcaModel& comprobante, const ArcaEstado& emisor, const VentaModel& venta,
                           bool ticket)
{
    // The same flag sets the scale of the text and picks the layout, so the two cannot disagree.
    const Armado armado{comprobante, emisor, venta, ticket};
    return ticket ? armado.rollo() : armado.a4();
}

QByteArray facturaPdf(const ComprobanteArcaModel& comprobante, const ArcaEstado& emisor, const VentaModel& venta,
                      bool ticket)
{
    return aPdf(documentoFactura(comprobante, emisor, venta, ticket));
}

// Joins the type's name and the full number, then cleans the result for use as a file name.
// Without a number the name is left with the type alone.
QString archivoDeFactura(const ComprobanteArcaModel& c)
{
    return nombreDeArchivoSeguro(c.nombreTipo + QStringLiteral(" ") + c.numeroCompleto.value_or(QString()) +
                                 QStringLiteral(".pdf"));
}
