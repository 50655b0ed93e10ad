/*
 * Lays out documents from nested blocks and paints them on a paged device. A block is a pair of
 * functions: one gives its height for a width, the other paints it in a rectangle, and both must
 * reckon alike or the layout shifts. pintar measures header, footer and body, sets the paper,
 * counts the pages if the footer names them, and then paints. Measures are in points, and the
 * painter's scale adapts them to the device. aPdf runs the same path into memory.
 */
#include "services/documentos/documento_pdf.h"

#include "core/widgets/codigo_qr.h"

#include <QBuffer>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <stdexcept>

namespace documento {

namespace {
// Registers a font of the application's assets once; its family, or a failure when the asset is
// missing or unreadable (the document is not made with a stand-in font).
QString familiaDe(const char* recurso)
{
    // Keyed by the asset's path and kept for the whole run, because each new Lienzo asks for its
    // families again. A failure is not stored, so a later call tries again.
    static QHash<QString, QString> familias;
    const QString ruta = QString::fromLatin1(recurso);
    if (const auto it = familias.constFind(ruta); it != familias.constEnd())
        return *it;
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        throw std::runtime_error("No se encontró la fuente del documento.");
    const int id = QFontDatabase::addApplicationFontFromData(archivo.readAll());
    const QStringList nombres = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (nombres.isEmpty())
        throw std::runtime_error("No se pudo leer la fuente del documento.");
    familias.insert(ruta, nombres.first());
    return nombres.first();
}

// Measuring and drawing share these flags so that lines break at the same words in both.
constexpr int kFlagsTexto = Qt::TextWordWrap;

double altoDeTexto(const Lienzo& lienzo, const QString& contenido, const Estilo& estilo, double ancho)
{
    const QFontMetricsF fm(lienzo.fuente(estilo.tam, estilo.fuerte), lienzo.dispositivo());
    // An empty text still takes one line, so a blank value does not collapse its row.
    if (contenido.isEmpty())
        return fm.height();
    // The rectangle is practically endless downwards, so the width alone decides the wrapping. The
    // width is kept at 1 or more, for cells left with no room.
    return std::max(fm.height(), fm.boundingRect(QRectF(0, 0, std::max(1.0, ancho), 1e6), kFlagsTexto, contenido).height());
}

// The widths of the cells for the row's width.
QList<double> anchosDe(const QList<Celda>& celdas, double ancho, double separacion)
{
    // The maximum keeps an empty row from counting a negative gap. Example: width 200, gap 10, one
    // cell fixed at 30 and two of weights 1 and 2 without a width of their own. 50 is taken, 150
    // is free, and the cells get 30, 50 and 100.
    double fijo = separacion * std::max<qsizetype>(0, celdas.size() - 1);
    double pesos = 0;
    for (const Celda& c : celdas) {
        fijo += c.ancho;
        pesos += c.peso;
    }
    // When the fixed widths and gaps already exceed the row nothing is shared out: the cells keep
    // their own widths and run past the edge.
    const double libre = std::max(0.0, ancho - fijo);
    QList<double> anchos;
    for (const Celda& c : celdas)
        anchos.append(c.peso > 0 ? c.ancho + libre * c.peso / pesos : c.ancho);
    return anchos;
}

void prepararPagina(QPagedPaintDevice& dispositivo, double ancho, double alto)
{
    // The document sets its own paper, whatever a print dialog proposed; margins are drawn by us.
    // (Qt's PDF writer stores the page box in whole points: A4 comes out as 595 × 842.)
    if (auto* impresora = dynamic_cast<QPrinter*>(&dispositivo))
        impresora->setFullPage(true);
    // ExactMatch keeps the given measures; the default matching could replace them with a similar
    // standard size.
    const QPageSize tamano(QSizeF(ancho, alto), QPageSize::Point, QString(), QPageSize::ExactMatch);
    dispositivo.setPageLayout(QPageLayout(tamano, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
}
} // namespace

// Both families are loaded at once, so a missing font fails here, before the paper is set or
// anything is painted.
Lienzo::Lienzo(QPaintDevice* dispositivo)
    : _dispositivo(dispositivo), _regular(familiaDe(":/fonts/PT_Sans-Web-Regular.ttf")),
      _negrita(familiaDe(":/fonts/PT_Sans-Web-Bold.ttf"))
{
}

QFont Lienzo::fuente(double tam, bool fuerte) const
{
    // At 720 dots per inch a size of 10 is set as 1 point, which is 10 device dots; the painter's
    // scale of 10 then makes it 100 dots, which is 10 points on paper.
    QFont f(fuerte ? _negrita : _regular);
    f.setBold(fuerte);
    // Painting is scaled to points, so the font is sized in the device's own units.
    f.setPointSizeF(tam * 72.0 / _dispositivo->logicalDpiY());
    f.setHintingPreference(QFont::PreferNoHinting);
    // Without shaping "fi" stays two letters instead of a ligature, so the document's words can
    // be searched and copied (Latin text needs no shaping).
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

Bloque texto(const QString& contenido, Estilo estilo, Qt::Alignment alineacion)
{
    // Rows and columns ask a text's height again while laying out and painting: the last answer
    // is kept for its width and device.
    struct Medida {
        const QPaintDevice* dispositivo = nullptr;
        double ancho = -1;
        double alto = 0;
    };
    // Builders copy blocks into their lambdas, so the measure is held by a shared pointer and the
    // copies use the same one. The initial width of -1 matches no real width and forces the first
    // measurement.
    auto medida = std::make_shared<Medida>();
    return {[=](const Lienzo& l, double ancho) {
                if (medida->dispositivo != l.dispositivo() || medida->ancho != ancho)
                    *medida = {l.dispositivo(), ancho, altoDeTexto(l, contenido, estilo, ancho)};
                return medida->alto;
            },
            [=](QPainter& p, const Lienzo& l, const QRectF& r) {
                p.setFont(l.fuente(estilo.tam, estilo.fuerte));
                p.setPen(estilo.color);
                // The height of r is not used, so a small rounding difference cannot cut off the
                // last line.
                p.drawText(QRectF(r.x(), r.y(), r.width(), 1e6), int(alineacion) | Qt::AlignTop | kFlagsTexto, contenido);
            }};
}

Bloque espacio(double alto)
{
    // The height is the same for whatever width is offered, and nothing is painted.
    return {[alto](const Lienzo&, double) { return alto; }, [](QPainter&, const Lienzo&, const QRectF&) {}};
}

Bloque nada() { return espacio(0); }

Bloque columna(QList<Bloque> hijos)
{
    return {[hijos](const Lienzo& l, double ancho) {
                double total = 0;
                for (const Bloque& b : hijos)
                    total += b.alto(l, ancho);
                return total;
            },
            [hijos](QPainter& p, const Lienzo& l, const QRectF& r) {
                double y = r.y();
                for (const Bloque& b : hijos) {
                    // Measured with the same width as in the height function, so the children fill
                    // exactly the height that was announced.
                    const double h = b.alto(l, r.width());
                    b.pintar(p, l, QRectF(r.x(), y, r.width(), h));
                    y += h;
                }
            }};
}

Bloque fila(QList<Celda> celdas, Qt::Alignment vertical, double separacion)
{
    // Both functions of the row take widths and heights from here, which keeps the announced
    // height and the painted cells in step.
    auto altos = [celdas, separacion](const Lienzo& l, double ancho) {
        const QList<double> anchos = anchosDe(celdas, ancho, separacion);
        QList<double> h;
        for (qsizetype i = 0; i < celdas.size(); ++i)
            h.append(celdas[i].bloque.alto(l, anchos[i]));
        return std::make_pair(anchos, h);
    };
    return {[altos](const Lienzo& l, double ancho) {
                const auto [anchos, h] = altos(l, ancho);
                return h.isEmpty() ? 0.0 : *std::max_element(h.begin(), h.end());
            },
            [celdas, altos, vertical, separacion](QPainter& p, const Lienzo& l, const QRectF& r) {
                const auto [anchos, h] = altos(l, r.width());
                const double alto = h.isEmpty() ? 0.0 : *std::max_element(h.begin(), h.end());
                double x = r.x();
                for (qsizetype i = 0; i < celdas.size(); ++i) {
                    // A cell 10 high in a row of 40 starts 15 lower when centred; with other
                    // alignments it starts at the top. Each cell is given its own height, so a box
                    // in a short cell does not stretch to the row's.
                    const double y = r.y() + ((vertical & Qt::AlignVCenter) ? (alto - h[i]) / 2 : 0);
                    celdas[i].bloque.pintar(p, l, QRectF(x, y, anchos[i], h[i]));
                    x += anchos[i] + separacion;
                }
            }};
}

Bloque caja(Bloque contenido, Marco m)
{
    return {[contenido, m](const Lienzo& l, double ancho) {
                // The content is measured in the width left between the side paddings. The border
                // adds no room of its own, so the padding has to leave space for it.
                return m.arriba + m.abajo + contenido.alto(l, ancho - m.izquierda - m.derecha);
            },
            [contenido, m](QPainter& p, const Lienzo& l, const QRectF& r) {
                // Background, border and content are painted in this order, each over the one
                // before.
                if (m.fondo.alpha() > 0) {
                    if (m.radio > 0) {
                        p.save();
                        p.setPen(Qt::NoPen);
                        p.setBrush(m.fondo);
                        p.drawRoundedRect(r, m.radio, m.radio);
                        p.restore();
                    } else {
                        p.fillRect(r, m.fondo);
                    }
                }
                if (m.grosorBorde > 0 && m.borde.alpha() > 0) {
                    p.save();
                    p.setPen(QPen(m.borde, m.grosorBorde));
                    p.setBrush(Qt::NoBrush);
                    // A pen paints half its thickness on either side of the path, so the path
                    // moves inwards by that half. A border of 2 is inset by 1 and stays within r.
                    const double medio = m.grosorBorde / 2;
                    p.drawRoundedRect(r.adjusted(medio, medio, -medio, -medio), m.radio, m.radio);
                    p.restore();
                }
                const QRectF dentro = r.adjusted(m.izquierda, m.arriba, -m.derecha, -m.abajo);
                contenido.pintar(p, l, dentro);
            }};
}

Bloque regla(QColor color, double grosor, double aire)
{
    // The gap counts above and below: with aire 4 and grosor 1 the block is 9 high and the line
    // starts at 4.
    return {[grosor, aire](const Lienzo&, double) { return 2 * aire + grosor; },
            [color, grosor, aire](QPainter& p, const Lienzo&, const QRectF& r) {
                p.fillRect(QRectF(r.x(), r.y() + aire, r.width(), grosor), color);
            }};
}

Bloque alineado(Bloque contenido, double ancho, Qt::Alignment lado)
{
    auto colocar = [ancho, lado](const QRectF& r) {
        // The content never gets more than the room there is; the height function applies the same
        // limit, so wrapping agrees. With a width of 100 in a room of 300, right alignment starts
        // at 200, centred at 100, and the rest at 0.
        const double w = std::min(ancho, r.width());
        const double x = (lado & Qt::AlignRight) ? r.right() - w : (lado & Qt::AlignHCenter) ? r.x() + (r.width() - w) / 2 : r.x();
        return QRectF(x, r.y(), w, r.height());
    };
    return {[contenido, ancho](const Lienzo& l, double disponible) { return contenido.alto(l, std::min(ancho, disponible)); },
            [contenido, colocar](QPainter& p, const Lienzo& l, const QRectF& r) { contenido.pintar(p, l, colocar(r)); }};
}

Bloque imagen(const QImage& imagen, double ancho, double alto)
{
    // A missing image takes no room, so callers need not test for one.
    if (imagen.isNull())
        return nada();
    // The image fits inside the box without distortion: 200 × 100 in a box of 50 × 50 becomes 50 ×
    // 25. The block takes that height and not the box's.
    const QSizeF tamano = QSizeF(imagen.size()).scaled(QSizeF(ancho, alto), Qt::KeepAspectRatio);
    return {[tamano](const Lienzo&, double) { return tamano.height(); },
            [imagen, tamano](QPainter& p, const Lienzo&, const QRectF& r) {
                p.save();
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                p.drawImage(QRectF(r.topLeft(), tamano), imagen);
                p.restore();
            }};
}

Bloque qr(const QString& texto, double lado, QColor color)
{
    // The code is computed once, when the block is made, and shared by its copies; painting only
    // draws it.
    const auto matriz = std::make_shared<MatrizQr>(MatrizQr::codificar(texto.toUtf8()));
    return {[lado](const Lienzo&, double) { return lado; },
            [matriz, lado, color](QPainter& p, const Lienzo&, const QRectF& r) {
                pintarQr(p, QRectF(r.x(), r.y(), lado, lado), *matriz, 0, color);
            }};
}

void pintar(QPagedPaintDevice& dispositivo, const Documento& doc)
{
    const Lienzo lienzo(&dispositivo);
    const double ancho = doc.anchoPagina - 2 * doc.margen;
    auto pieDe = [&doc](int pagina, int paginas) { return doc.piePaginado ? doc.piePaginado(pagina, paginas) : doc.pie; };
    const double altoEncabezado = doc.encabezado.alto(lienzo, ancho);
    // Measured as page 1 of 1 and used for every page, so a numbered footer must keep the same
    // height whatever its numbers are.
    const double altoPie = pieDe(1, 1).alto(lienzo, ancho);
    double altoPagina = 0;
    // A document with its own page height is split into pages. Without one the paper's length
    // comes from the content and the walk below makes no page break.
    if (doc.altoPagina) {
        altoPagina = *doc.altoPagina;
    } else {
        altoPagina = 2 * doc.margen + altoEncabezado + altoPie;
        for (const Elemento& e : doc.cuerpo)
            altoPagina += e.bloque.alto(lienzo, ancho);
    }
    // The paper must be set before the painter begins, because the first page takes the layout in
    // force at that moment.
    prepararPagina(dispositivo, doc.anchoPagina, altoPagina);

    const double arriba = doc.margen + altoEncabezado;
    const double abajo = altoPagina - doc.margen - altoPie;
    // Lays the body out page by page; with a painter it also paints. The first pass, without one,
    // counts the pages that the footers name.
    auto recorrer = [&](QPainter* p, int paginas) {
        int pagina = 1;
        // In the counting pass there is no painter, so pages are counted without touching the
        // device.
        auto empezarPagina = [&] {
            if (!p)
                return;
            doc.encabezado.pintar(*p, lienzo, QRectF(doc.margen, doc.margen, ancho, altoEncabezado));
            pieDe(pagina, paginas).pintar(*p, lienzo, QRectF(doc.margen, abajo, ancho, altoPie));
        };
        empezarPagina();
        double y = arriba;
        const Bloque* encabezadoPintado = nullptr;
        for (const Elemento& e : doc.cuerpo) {
            const double h = e.bloque.alto(lienzo, ancho);
            // The heading's height counts only if it would be painted now, so a heading is not
            // left at the foot of a page without its first row. Headings are compared by address:
            // the rows of a table must share one heading object, or it is painted again.
            const double hEncabezado = e.encabezadoDeTabla && encabezadoPintado != e.encabezadoDeTabla.get()
                                           ? e.encabezadoDeTabla->alto(lienzo, ancho)
                                           : 0;
            // An element that would cross the footer starts a new page, unless the page is still empty.
            if (doc.altoPagina && y + hEncabezado + h > abajo + 0.01 && y > arriba) {
                // With abajo at 800 and y at 780, an element 30 high would end at 810 and moves to
                // the next page. The slack of 0.01 keeps rounding from pushing out one that fits
                // exactly.
                ++pagina;
                if (p)
                    dispositivo.newPage();
                empezarPagina();
                y = arriba;
                // Forgetting the heading makes the table's next row paint it again at the top of
                // the new page.
                encabezadoPintado = nullptr;
            }
            if (e.encabezadoDeTabla && encabezadoPintado != e.encabezadoDeTabla.get()) {
                const double he = e.encabezadoDeTabla->alto(lienzo, ancho);
                if (p)
                    e.encabezadoDeTabla->pintar(*p, lienzo, QRectF(doc.margen, y, ancho, he));
                y += he;
                encabezadoPintado = e.encabezadoDeTabla.get();
            } else if (!e.encabezadoDeTabla) {
                // An element without a heading ends the table; if rows of that table follow, their
                // heading is painted once more.
                encabezadoPintado = nullptr;
            }
            if (p)
                e.bloque.pintar(*p, lienzo, QRectF(doc.margen, y, ancho, h));
            y += h;
        }
        return pagina;
    };
    // A fixed footer ignores the page numbers, so the counting pass is skipped and the 1 is not
    // shown anywhere.
    const int paginas = doc.piePaginado ? recorrer(nullptr, 0) : 1;

    QPainter p;
    if (!p.begin(&dispositivo))
        throw std::runtime_error("No se pudo preparar el documento.");
    // Points on any resolution: a PDF writer and a printer paint the same layout.
    const double escala = dispositivo.logicalDpiX() / 72.0;
    // At 720 dots per inch the scale is 10, so one unit of the layout is one point on paper.
    p.scale(escala, escala);
    p.setRenderHint(QPainter::Antialiasing);
    recorrer(&p, paginas);
    p.end();
}

QByteArray aPdf(const Documento& documento)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block destroys the writer before the buffer is read, so the returned bytes
        // include whatever it writes on closing.
        QPdfWriter writer(&buffer);
        writer.setResolution(720);
        // No title, author or creator of our own.
        writer.setCreator(QString());
        pintar(writer, documento);
    }
    return buffer.data();
}

QString fecha(const std::optional<QDate>& dia)
{
    // A missing or invalid day gives an empty text; 5 March 2024 gives "05/03/2024".
    return dia && dia->isValid() ? dia->toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

std::optional<QDate> fechaIso(const QString& texto)
{
    const QString t = texto.trimmed();
    // The first ten characters are enough for a date with or without a time:
    // "2024-03-05T23:30:00Z" gives 5 March, the day as written, with no change of time zone.
    QDate d = QDate::fromString(t.left(10), Qt::ISODate);
    if (!d.isValid()) {
        // When those ten characters are not a date, the whole text is tried as a date and time; if
        // that fails too the result is empty.
        const QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
        d = dt.isValid() ? dt.date() : QDate();
    }
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

} // namespace documento
