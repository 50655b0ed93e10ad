#pragma once

// A small layout layer for printed documents (invoices, quotes): blocks that measure themselves for
// a width and paint into a rectangle, assembled into pages with a repeated header and footer, and
// drawn on any paged device (a PDF writer or a printer) in points.

#include <QByteArray>
#include <QColor>
#include <QDate>
#include <QFont>
#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QPagedPaintDevice;
class QPainter;
class QPaintDevice;
class QRectF;

namespace documento {

// The device the blocks are measured and painted on. Coordinates are points; fonts are sized so
// that a size of 10 is 10 points on any device resolution.
class Lienzo {
public:
    explicit Lienzo(QPaintDevice* dispositivo);
    QFont fuente(double tam, bool fuerte) const;
    QPaintDevice* dispositivo() const { return _dispositivo; }

private:
    QPaintDevice* _dispositivo;
    QString _regular;
    QString _negrita;
};

struct Estilo {
    double tam = 10;
    bool fuerte = false;
    QColor color = Qt::black;
};

// A piece of the page: its height for a width, and how it paints into a rectangle of that width.
struct Bloque {
    std::function<double(const Lienzo&, double ancho)> alto;
    std::function<void(QPainter&, const Lienzo&, const QRectF&)> pintar;
};

// A cell of a row: a fixed width, or a share (peso) of what the fixed cells leave.
struct Celda {
    Bloque bloque;
    double ancho = 0;
    double peso = 0;
};

struct Marco {
    double arriba = 0, abajo = 0, izquierda = 0, derecha = 0;
    QColor borde = Qt::transparent;
    double grosorBorde = 0;
    QColor fondo = Qt::transparent;
    double radio = 0; // rounded corners of the background and border

    static Marco parejo(double relleno) { return {relleno, relleno, relleno, relleno}; }
};

// Wrapped text; an empty text still takes one line.
Bloque texto(const QString& contenido, Estilo estilo, Qt::Alignment alineacion = Qt::AlignLeft);
Bloque espacio(double alto);
Bloque columna(QList<Bloque> hijos);
// Cells side by side, `separacion` apart, aligned to the top or centred vertically.
Bloque fila(QList<Celda> celdas, Qt::Alignment vertical = Qt::AlignTop, double separacion = 0);
Bloque caja(Bloque contenido, Marco marco);
// A horizontal line with `aire` above and below.
Bloque regla(QColor color, double grosor = 0.6, double aire = 6);
// `contenido` `ancho` wide at the right or left edge (or centred) of the space it gets.
Bloque alineado(Bloque contenido, double ancho, Qt::Alignment lado);
// A square QR code of `lado` points, drawn as vectors. Throws std::runtime_error when the text
// does not fit in a code.
Bloque qr(const QString& texto, double lado, QColor color = Qt::black);
// A picture fitted (aspect kept) into `ancho` × `alto` at the left; as tall as the fitted picture.
Bloque imagen(const QImage& imagen, double ancho, double alto);
Bloque nada();

// One element of the body. Rows of a table carry the table's header row, which starts every page
// they continue on.
struct Elemento {
    Bloque bloque;
    std::shared_ptr<Bloque> encabezadoDeTabla;
};

struct Documento {
    double anchoPagina = 595.28; // points
    // None: one page as tall as its content (a roll ticket).
    std::optional<double> altoPagina = 841.89;
    double margen = 32;
    Bloque encabezado = nada(); // on every page
    Bloque pie = nada();        // at the bottom of every page
    // When set, the footer of each page, told its number and the number of pages (instead of `pie`).
    std::function<Bloque(int pagina, int paginas)> piePaginado;
    QList<Elemento> cuerpo;
};

// Lays the document out on `dispositivo` (its page size and margins are set here, whatever it
// proposed) and paints every page. Throws std::runtime_error when the device cannot be painted on.
void pintar(QPagedPaintDevice& dispositivo, const Documento& documento);
// The document as the bytes of a PDF file.
QByteArray aPdf(const Documento& documento);

// "05/03/2026"; empty without a date.
QString fecha(const std::optional<QDate>& dia);
// An ISO-8601 date or date-time read leniently (its date part); none when it does not parse.
std::optional<QDate> fechaIso(const QString& texto);

} // namespace documento
