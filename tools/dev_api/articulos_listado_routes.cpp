/*
 * Writes the shop's catalogue as CSV and takes an edited copy back to update its articles. The two
 * directions mirror each other: celda and pesos produce the cells that texto and centavos later
 * read, and leerCsv undoes the quoting, so a change to one side needs its counterpart. Import
 * works in two passes: it reads and checks the rows, collecting the changes, and touches the shop
 * only after the last row has passed. Articles are matched by barcode, and codes without a match
 * are reported, not created.
 */
#include "articulos_listado_routes.h"

#include <QHttpServer>
#include <QRegularExpression>
#include <QStringConverter>

#include <functional>

namespace {

using Method = QHttpServerRequest::Method;

// The header of the export, in the order in which the export route fills each row; change both
// together. Import finds its columns by name, so there the order is free.
const QStringList kColumnas = {QStringLiteral("codigo_barras"), QStringLiteral("descripcion"),  QStringLiteral("marca"),
                               QStringLiteral("rubro"),         QStringLiteral("precio_costo"), QStringLiteral("precio_venta"),
                               QStringLiteral("stock_actual"),  QStringLiteral("stock_minimo")};

// A text cell a spreadsheet reads as one cell and never runs as a formula.
QString celda(const QString& texto)
{
    // The apostrophe goes in first, so it ends up inside the quotes: =1+1;x becomes "'=1+1;x".
    // Commas are quoted too, though the export separates with semicolons.
    QString t = texto;
    if (!t.isEmpty() && QStringView(u"=+-@\t\r").contains(t.front()))
        t.prepend(QLatin1Char('\''));
    for (const QChar c : {u';', u',', u'"', u'\r', u'\n'})
        if (t.contains(c))
            return QLatin1Char('"') + t.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return t;
}

QString pesos(qint64 centavos)
{
    // Always two decimals and a point, whatever the system's locale: 450050 gives "4500.50", a
    // form that centavos reads back.
    return QString::number(double(centavos) / 100.0, 'f', 2);
}

// Cells of CSV text: quoted cells may hold separators, line breaks and doubled quotes.
QList<QStringList> leerCsv(const QString& texto, QChar separador)
{
    // A small state machine: "comillas" is true inside a quoted cell, where separators and line
    // breaks are plain text. "algo" tells whether anything was read since the last row ended,
    // which keeps a last row without a line break and avoids an extra empty row after a final one.
    // For example, "a;""b""";c gives the cells a;"b" and c.
    QList<QStringList> filas;
    QStringList fila;
    QString actual;
    bool comillas = false, algo = false;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        algo = true;
        if (comillas) {
            // A doubled quote inside quotes stands for one quote. This test must come before the
            // closing one, or the first of the pair would end the cell.
            if (c == u'"' && i + 1 < texto.size() && texto.at(i + 1) == u'"') {
                actual += c;
                ++i;
            } else if (c == u'"') {
                comillas = false;
            } else {
                actual += c;
            }
        } else if (c == u'"') {
            comillas = true;
        } else if (c == separador) {
            fila.append(actual);
            actual.clear();
        } else if (c == u'\r' || c == u'\n') {
            // Takes CR LF as a single row end; without the skip, the LF would add an empty row
            // after each line.
            if (c == u'\r' && i + 1 < texto.size() && texto.at(i + 1) == u'\n')
                ++i;
            fila.append(actual);
            filas.append(fila);
            fila.clear();
            actual.clear();
            algo = false;
        } else {
            actual += c;
        }
    }
    if (algo) {
        fila.append(actual);
        filas.append(fila);
    }
    return filas;
}

// A text cell as written back by hand: without the apostrophe that kept a spreadsheet from
// running it, and trimmed.
QString texto(const QString& celda)
{
    const QString t = celda.trimmed();
    // Removes the apostrophe only where celda would have added one: '=A1 becomes =A1, while 'hola
    // stays as it is. The size check protects the look at the second character.
    if (t.size() > 1 && t.front() == u'\'' && QStringView(u"=+-@\t\r").contains(t.at(1)))
        return t.mid(1);
    return t;
}

// An amount in pesos ("4500", "4500.5", "4500,50") in cents.
std::optional<qint64> centavos(const QString& celda)
{
    // Thousands separators do not match: "1.234,50" and "1.234" are refused rather than misread. A
    // minus sign passes here, and importar turns negative prices down.
    static const QRegularExpression numero(QStringLiteral("^-?\\d+([.,]\\d{1,2})?$"));
    QString t = celda.trimmed();
    if (!numero.match(t).hasMatch())
        return std::nullopt;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    // Rounding is needed because the product can fall just short of a whole number: 19.99 * 100
    // gives 1998.9999999999998, which plain truncation would turn into 1998.
    return qRound64(t.toDouble() * 100.0);
}

QHttpServerResponse invalido(const QString& mensaje)
{
    return http::invalid({{"archivo", mensaje}});
}

// Reads the upload and applies it only when every row reads: the number of articles changed and
// the codes that matched none. A file that is not the catalogue is refused with the reason.
QHttpServerResponse importar(Negocio& n, const QHttpServerRequest& request)
{
    const auto bytes = http::parteMultipart(request, "archivo");
    if (!bytes)
        return invalido(QStringLiteral("Adjuntá el archivo CSV del catálogo."));
    auto decodificar = QStringDecoder(QStringDecoder::Utf8);
    QString contenido = decodificar(*bytes);
    if (decodificar.hasError())
        return invalido(QStringLiteral("El archivo no es un CSV de texto (UTF-8)."));
    // A byte order mark left in the text would become part of the first column's name, and
    // codigo_barras would not be found.
    if (contenido.startsWith(QChar(0xFEFF)))
        contenido.remove(0, 1);
    const QString primera = contenido.section(QLatin1Char('\n'), 0, 0);
    // The header line decides for the whole file: one semicolon in it is enough, otherwise commas
    // are assumed.
    const QChar separador = primera.contains(u';') ? u';' : u',';
    const QList<QStringList> filas = leerCsv(contenido, separador);
    const QStringList encabezado = filas.isEmpty() ? QStringList() : filas.first();
    QHash<QString, qsizetype> columna;
    // Names are compared trimmed and in lower case. Unknown columns are ignored, and if a name is
    // repeated the last one counts.
    for (qsizetype i = 0; i < encabezado.size(); ++i)
        columna.insert(encabezado[i].trimmed().toLower(), i);
    if (!columna.contains(QStringLiteral("codigo_barras")))
        return invalido(QStringLiteral("El archivo no tiene la columna codigo_barras: no parece un catálogo exportado."));

    // Holds a pointer into n.articulos, so no article may be added or removed between the search
    // and the final loop.
    struct Cambio {
        Articulo* articulo;
        Json datos;
    };
    QList<Cambio> cambios;
    Json noEncontrados = Json::array();
    for (qsizetype f = 1; f < filas.size(); ++f) {
        const QStringList& fila = filas[f];
        if (fila.join(QString()).trimmed().isEmpty())
            continue;
        // No value comes back for a missing column, a short row or a blank cell, and the article
        // then keeps what it has. A blank cell therefore does not clear a field.
        const auto valor = [&](const QString& nombre) -> std::optional<QString> {
            const qsizetype i = columna.value(nombre, -1);
            if (i < 0 || i >= fila.size() || fila[i].trimmed().isEmpty())
                return std::nullopt;
            return texto(fila[i]);
        };
        // Counts from 1 with the header included, so the first data row is reported as row 2.
        // Blank rows are skipped but still counted.
        const QString numeroDeFila = QString::number(f + 1);
        const auto codigo = valor(QStringLiteral("codigo_barras"));
        if (!codigo)
            return invalido(QStringLiteral("Fila %1: falta el código de barras.").arg(numeroDeFila));
        Json datos = Json::object();
        for (const char* clave : {"descripcion", "marca", "rubro"})
            if (const auto t = valor(QString::fromLatin1(clave)))
                datos[clave] = t->toStdString();
        for (const char* clave : {"precio_costo", "precio_venta"})
            if (const auto t = valor(QString::fromLatin1(clave))) {
                const auto c = centavos(*t);
                if (!c || *c < 0)
                    return invalido(QStringLiteral("Fila %1: %2 «%3» no es un precio.").arg(numeroDeFila, QString::fromLatin1(clave), *t));
                datos[clave] = *c;
            }
        if (const auto t = valor(QStringLiteral("stock_minimo"))) {
            bool ok = false;
            const qint64 minimo = t->toLongLong(&ok);
            if (!ok || minimo < 0)
                return invalido(QStringLiteral("Fila %1: stock_minimo «%2» no es un número entero.").arg(numeroDeFila, *t));
            datos["stock_minimo"] = minimo;
        }
        Articulo* articulo = nullptr;
        // The search does not stop at a match, so among articles sharing a code the last one
        // receives the change.
        for (auto& a : n.articulos)
            if (http::raw(a.datos, "codigo_barras") == *codigo)
                articulo = &a;
        if (articulo)
            cambios.append({articulo, datos});
        else
            noEncontrados.push_back(codigo->toStdString());
    }
    // The stock is not imported: it moves only through sales, purchases and adjustments.
    for (const Cambio& c : cambios)
        n.cambiarArticulo(*c.articulo, c.datos);
    return http::json(Json{{"actualizados", cambios.size()}, {"no_encontrados", noEncontrados}});
}

} // namespace

void registerArticulosListadoRoutes(QHttpServer& server, Negocios& negocios)
{
    server.route("/api/articulos/exportar", Method::Get, negocios.conNegocio([](Negocio& n, const QHttpServerRequest&) {
        // The byte order mark tells spreadsheets that the text is UTF-8, so accents show
        // correctly.
        QString csv = QChar(0xFEFF) + kColumnas.join(QLatin1Char(';')) + QStringLiteral("\r\n");
        for (const auto& a : n.articulos) {
            // A stock figure the article lacks becomes an empty cell, which import reads as "no
            // change" for stock_minimo. The prices below have no such fallback, so every article
            // must hold both as integers.
            const auto entero = [&](const char* clave) {
                const auto v = http::integer(a.datos, clave);
                return v ? QString::number(*v) : QString();
            };
            const QStringList fila{celda(http::raw(a.datos, "codigo_barras").value_or(QString())),
                                   celda(http::raw(a.datos, "descripcion").value_or(QString())),
                                   celda(http::raw(a.datos, "marca").value_or(QString())),
                                   celda(http::raw(a.datos, "rubro").value_or(QString())),
                                   pesos(a.datos["precio_costo"].get<qint64>()),
                                   pesos(a.datos["precio_venta"].get<qint64>()),
                                   entero("stock_actual"),
                                   entero("stock_minimo")};
            csv += fila.join(QLatin1Char(';')) + QStringLiteral("\r\n");
        }
        return QHttpServerResponse("text/csv; charset=utf-8", csv.toUtf8());
    }));
    server.route("/api/articulos/importar", Method::Post, negocios.conNegocio(importar));
}
