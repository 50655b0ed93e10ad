#include "models/faltantes_model.h"

#include <QStringList>

namespace {
// Whether a spreadsheet would run the text as a formula: it starts with TAB or CR, or its first
// character past the blanks (which spreadsheets skip) is =, +, - or @, in ASCII or full width.
bool pareceFormula(const QString& t)
{
    if (t.startsWith(u'\t') || t.startsWith(u'\r'))
        return true;
    for (const QChar c : t)
        if (!c.isSpace())
            return QStringView(u"=+-@\uFF1D\uFF0B\uFF0D\uFF20").contains(c);
    return false;
}

// One text cell. One that looks like a formula gets an apostrophe in front; a separator, quote
// or line break inside would split it: those are quoted.
QString celda(const std::optional<QString>& texto)
{
    QString t = texto.value_or(QString());
    if (pareceFormula(t))
        t.prepend(QLatin1Char('\''));
    for (const QChar c : {u';', u',', u'"', u'\r', u'\n'})
        if (t.contains(c))
            return QLatin1Char('"') + t.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return t;
}
} // namespace

FaltanteModel FaltanteModel::fromJson(const Json& j)
{
    json::requireObject(j, "artículo faltante");
    FaltanteModel f;
    f.id = json::requireString(j, "id");
    f.descripcion = json::requireString(j, "descripcion");
    f.marca = json::optionalString(j, "marca");
    f.rubro = json::optionalString(j, "rubro");
    f.codigoBarras = json::optionalString(j, "codigo_barras");
    f.stockActual = json::requireInt(j, "stock_actual");
    f.stockMinimo = json::requireInt(j, "stock_minimo");
    f.faltan = json::requireInt(j, "faltan");
    return f;
}

FaltantesModel FaltantesModel::fromJson(const Json& j)
{
    json::requireObject(j, "informe de stock faltante");
    FaltantesModel m;
    for (const Json& item : json::requireArray(j, "data"))
        m.data.append(FaltanteModel::fromJson(item));
    m.sinStock = json::optionalInt(j, "sin_stock").value_or(0);
    return m;
}

QString FaltantesModel::aCsv() const
{
    QStringList lineas{QStringLiteral("producto;marca;rubro;codigo_barras;stock_actual;stock_minimo;faltan")};
    for (const FaltanteModel& f : data)
        lineas.append(QStringList{celda(f.descripcion), celda(f.marca), celda(f.rubro), celda(f.codigoBarras),
                                  QString::number(f.stockActual), QString::number(f.stockMinimo), QString::number(f.faltan)}
                          .join(QLatin1Char(';')));
    const QString crlf = QStringLiteral("\r\n");
    return QChar(0xFEFF) + lineas.join(crlf) + crlf;
}
