/*
 * Turns a quote into a printable document and, separately, downloads the shop's logo for it. Small
 * helpers build one block each (heading, customer box, table row, total row, footer), and
 * documentoPresupuesto appends the body blocks in printing order before aPdf renders them. Amounts
 * come from the quote as stored, in cents; none is recalculated here. The logo is optional all the
 * way through: a failed download gives no value, and the document is then laid out without it.
 */
#include "screens/presupuestos/presupuesto_pdf.h"

#include "core/formato/formato.h"

#include <QScopeGuard>
#include <QStringList>
#include <QTimer>

#include <memory>

using namespace documento;

namespace {
const QColor kApagado(0x5B, 0x63, 0x86);
const QColor kRegla(0xDD, 0xE0, 0xEC);
const QColor kSombra(0xF3, 0xF4, 0xF8);

QString dinero(qint64 centavos) { return pesos(double(centavos) / 100.0); }

// False for both a missing and an empty value, so callers may dereference after it. Blanks alone
// count as text.
bool conTexto(const std::optional<QString>& valor) { return valor && !valor->isEmpty(); }

Estilo apagado(double tam) { return {tam, false, kApagado}; }

Bloque celda(const QString& contenido, bool derecha, bool titulo)
{
    const Estilo estilo = titulo ? Estilo{9, true, kApagado} : Estilo{11};
    return caja(texto(contenido, estilo, derecha ? Qt::AlignRight : Qt::AlignLeft), Marco{7, 7, 6, 6});
}

// Expects exactly the four texts of a row, in column order. The first column is 48 wide and the
// others share the rest as 4 : 1.4 : 1.5, so 483 left over would give 280, 98 and 105. Headings
// and items use this same function, which is what keeps their columns aligned.
Bloque filaDeTabla(const QStringList& t, bool titulo)
{
    Bloque f = fila({{celda(t[0], true, titulo), 48, 0},
                     {celda(t[1], false, titulo), 0, 4},
                     {celda(t[2], true, titulo), 0, 1.4},
                     {celda(t[3], true, titulo), 0, 1.5}});
    // The shade wraps the cells before the rule is added below, so the line stays outside it.
    if (titulo)
        f = caja(f, Marco{0, 0, 0, 0, Qt::transparent, 0, kSombra});
    return columna({f, regla(kRegla, 1, 0)});
}

// The 230 of the block is the sum of its two columns, 120 and 110. Change them together, or the
// labels and amounts of the stacked total rows no longer fit the block.
Bloque filaTotal(const QString& etiqueta, const QString& valor, bool grande)
{
    const Estilo e = grande ? apagado(13) : apagado(11);
    const Estilo v = grande ? Estilo{18, true} : Estilo{11};
    return columna({espacio(4), alineado(fila({{texto(etiqueta, e, Qt::AlignRight), 120, 0},
                                               {texto(valor, v, Qt::AlignRight), 110, 0}},
                                              Qt::AlignVCenter),
                                         230, Qt::AlignRight)});
}

Bloque encabezado(const PresupuestoModel& q, const QImage& logo)
{
    QList<Celda> partes;
    // Without a picture the gap goes too, so the shop's details start at the left margin.
    if (!logo.isNull()) {
        partes.append({imagen(logo, 110, 56), 110, 0});
        partes.append({espacio(0), 12, 0});
    }
    const ComercioPresupuesto comercio = q.comercio.value_or(ComercioPresupuesto{});
    QList<Bloque> membrete{texto(comercio.nombreComercio, {16, true})};
    if (conTexto(comercio.cuit))
        membrete.append(texto(QStringLiteral("CUIT ") + *comercio.cuit, apagado(9)));
    if (conTexto(comercio.direccion))
        membrete.append(texto(*comercio.direccion, apagado(9)));
    // Collected first and joined afterwards, so the separator appears only when both phone and
    // email have text.
    QStringList contacto;
    for (const auto& c : {comercio.telefonoContacto, comercio.emailContacto})
        if (conTexto(c))
            contacto.append(*c);
    if (!contacto.isEmpty())
        membrete.append(texto(contacto.join(QStringLiteral(" · ")), apagado(9)));
    partes.append({columna(membrete), 0, 1});

    // The number is padded to at least six digits: 12 prints as "000012", and a longer one is not
    // cut.
    QList<Bloque> datos{texto(QStringLiteral("PRESUPUESTO"), {18, true}, Qt::AlignRight),
                        texto(QStringLiteral("N° %1").arg(q.numero, 6, 10, QLatin1Char('0')), {12}, Qt::AlignRight)};
    if (q.createdAt)
        datos.append(texto(QStringLiteral("Fecha: ") + fecha(q.createdAt->date()), apagado(10), Qt::AlignRight));
    if (q.validoHasta)
        datos.append(texto(QStringLiteral("Válido hasta: ") + fecha(q.validoHasta), apagado(10), Qt::AlignRight));
    partes.append({columna(datos), 170, 0});
    return columna({fila(partes), espacio(8), regla(kRegla, 1.5, 0)});
}

// Dereferences the customer's name unchecked; documentoPresupuesto calls this only after conTexto
// has accepted it.
Bloque cliente(const PresupuestoModel& q)
{
    QList<Bloque> l{texto(QStringLiteral("Cliente"), apagado(9)), texto(*q.clienteNombre, {12, true})};
    if (conTexto(q.clienteDniCuit))
        l.append(texto(QStringLiteral("DNI/CUIT ") + *q.clienteDniCuit, {10}));
    if (conTexto(q.clienteDireccion))
        l.append(texto(*q.clienteDireccion, {10}));
    if (conTexto(q.clienteTelefono))
        l.append(texto(QStringLiteral("Tel. ") + *q.clienteTelefono, {10}));
    return columna({caja(columna(l), Marco{10, 10, 10, 10, Qt::transparent, 0, kSombra, 6}), espacio(14)});
}

// A single page gets an empty number text, but its cell stays, so the legend keeps the same half
// of the width.
Bloque pie(int pagina, int paginas)
{
    const QString numeros = paginas > 1 ? QStringLiteral("Página %1 de %2").arg(pagina).arg(paginas) : QString();
    return fila({{texto(QStringLiteral("Documento no válido como factura."), apagado(8)), 0, 1},
                 {texto(numeros, apagado(8), Qt::AlignRight), 0, 1}});
}
} // namespace

Documento documentoPresupuesto(const PresupuestoModel& q, const std::optional<QByteArray>& logo)
{
    // Bytes that are not a readable picture leave the logo out.
    const QImage imagenDelLogo = logo ? QImage::fromData(*logo) : QImage();
    Documento d;
    d.margen = 36;
    d.encabezado = encabezado(q, imagenDelLogo);
    d.piePaginado = pie;
    if (conTexto(q.clienteNombre))
        d.cuerpo.append({cliente(q), {}});
    // The heading row is added even if the quote carries no item list.
    d.cuerpo.append({filaDeTabla({QStringLiteral("CANT."), QStringLiteral("DESCRIPCIÓN"), QStringLiteral("PRECIO UNIT."),
                                  QStringLiteral("SUBTOTAL")},
                                 true),
                     {}});
    for (const PresupuestoItemModel& i : q.items.value_or(QList<PresupuestoItemModel>()))
        d.cuerpo.append({filaDeTabla({QString::number(i.cantidad), i.articuloDescripcion, dinero(i.precioUnitario),
                                      dinero(i.subtotal)},
                                     false),
                         {}});
    d.cuerpo.append({espacio(8), {}});
    // The discount is an amount in cents, not a percentage: 1500 is printed as "- " and
    // pesos(15.0). With none, or zero, the subtotal row is left out as well and TOTAL stands
    // alone.
    if (q.descuento.value_or(0) > 0) {
        d.cuerpo.append({filaTotal(QStringLiteral("Subtotal"), dinero(q.subtotal.value_or(q.total)), false), {}});
        d.cuerpo.append({filaTotal(QStringLiteral("Descuento"), QStringLiteral("- ") + dinero(*q.descuento), false), {}});
    }
    d.cuerpo.append({filaTotal(QStringLiteral("TOTAL"), dinero(q.total), true), {}});
    // Trimming only decides whether the section appears; the text is printed with its own spacing.
    if (q.observaciones && !q.observaciones->trimmed().isEmpty())
        d.cuerpo.append({columna({espacio(20), texto(QStringLiteral("Observaciones"), {10, true}), espacio(4),
                                  texto(*q.observaciones, {10})}),
                         {}});
    if (q.validoHasta)
        d.cuerpo.append({columna({espacio(14), texto(QStringLiteral("Precios válidos hasta el ") + fecha(q.validoHasta) +
                                                         QStringLiteral(". Pasada esa fecha pueden cambiar."),
                                                     apagado(9))}),
                         {}});
    return d;
}

// Both arguments are taken by value, so the coroutine owns its copies. It awaits nothing: the
// whole rendering runs in one go on the calling thread.
QCoro::Task<QByteArray> presupuestoPdf(PresupuestoModel presupuesto, std::optional<QByteArray> logo)
{
    co_return aPdf(documentoPresupuesto(presupuesto, logo));
}

ApiClientSettings ajustesDelLogo()
{
    return ApiClientSettings{QUrl(), std::chrono::seconds(5), std::chrono::seconds(8)};
}

// Gives the downloaded bytes without checking that they are a picture; documentoPresupuesto does
// that when it decodes them. A missing or empty address returns before any client is created, and
// any exception from the request becomes "no logo", so the quote can still be printed.
QCoro::Task<std::optional<QByteArray>> logoDelComercio(std::optional<QString> direccion, ApiClientSettings ajustes)
{
    if (!direccion || direccion->isEmpty())
        co_return std::nullopt;
    // Shared so that the timer's lambda can hold a second reference after this coroutine ends.
    // That lambda is empty on purpose: its capture keeps the client alive until the timer has
    // fired, which needs a running event loop.
    auto cliente = std::make_shared<ApiClient>(ajustes);
    // Let go of on the next turn of the event loop, not here: this resumes inside the answer's own
    // signal (a time-out aborts the reply), and the client deletes its replies with it.
    const auto soltar = qScopeGuard([cliente] { QTimer::singleShot(0, [cliente] {}); });
    try {
        const ApiResponse respuesta = co_await cliente->get(*direccion, {}, true);
        co_return respuesta.bytes;
    } catch (...) {
        co_return std::nullopt;
    }
}
