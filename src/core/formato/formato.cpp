/*
 * Turns amounts into the shop's text and typed text back into cents, and writes dates and
 * greetings in Spanish. Typed money goes through centavosDeTexto, which works on the digits and
 * not on a double; montoDeCaja adds the sign and zero rules on top. The parser and avisoDeMonto
 * share conPuntoDeMiles, so the advice about thousands points appears for the texts refused on
 * that ground.
 */
#include "core/formato/formato.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

QString pesos(double amount)
{
    // Round the cents half away from zero; -0.004 becomes 0 and loses its sign. Past 64 bits
    // llround has no answer (it gives the most negative number): hold the sign at the limit.
    const double r = std::round(amount * 100.0);
    const qint64 c = std::isnan(r) ? 0
                     : r >= 0x1p63 ? std::numeric_limits<qint64>::max()
                     : r < -0x1p63 ? std::numeric_limits<qint64>::min()
                                   : qint64(r);
    // Negating as unsigned also works for the lowest qint64, whose positive counterpart does not
    // fit in the signed type.
    const quint64 m = c < 0 ? quint64(0) - quint64(c) : quint64(c);
    const QString digitos = QString::number(m / 100);
    const quint64 centavos = m % 100;

    QString numero;
    numero.reserve(digitos.size() + digitos.size() / 3 + 3);
    for (qsizetype i = 0; i < digitos.size(); ++i) {
        // A point goes in where the digits still to write are a multiple of three: "1234567" gets
        // one at i = 1 (6 left) and i = 4 (3 left), so "1.234.567".
        if (i > 0 && (digitos.size() - i) % 3 == 0)
            numero += QLatin1Char('.');
        numero += digitos.at(i);
    }
    if (centavos != 0)
        numero += QLatin1Char(',') + QStringLiteral("%1").arg(centavos, 2, 10, QLatin1Char('0'));

    return (c < 0 ? QStringLiteral("-$ ") : QStringLiteral("$ ")) + numero;
}

QString montoSimple(qint64 centavos)
{
    const quint64 m = centavos < 0 ? quint64(0) - quint64(centavos) : quint64(centavos);
    // The sign is a separate argument because the whole part cannot carry it below one peso: -50
    // gives "$-0.50".
    return QStringLiteral("$%1%2.%3")
        .arg(centavos < 0 ? QStringLiteral("-") : QString())
        .arg(m / 100)
        .arg(m % 100, 2, 10, QLatin1Char('0'));
}

namespace {
// The app writes five thousand pesos as "$ 5.000": a point before exactly three digits is that
// thousands point, and read as a decimal one it would be an amount a thousand times too small.
bool conPuntoDeMiles(const QString& texto)
{
    // The lookahead demands exactly three digits: "5.000" and "1.234,56" match, "5.0001" and
    // "5.00" do not.
    static const QRegularExpression miles(QStringLiteral("\\.[0-9]{3}(?![0-9])"));
    return miles.match(texto).hasMatch();
}
} // namespace

std::optional<qint64> centavosDeTexto(const QString& texto)
{
    static const QRegularExpression forma(QStringLiteral("^([+-]?)([0-9]*)(?:\\.([0-9]*))?$"));
    // Must run before the commas become points, or "0,125" would look like a thousands group and
    // be refused instead of giving 13 cents.
    if (conPuntoDeMiles(texto))
        return std::nullopt;
    QString limpio = texto.trimmed();
    limpio.replace(QLatin1Char(','), QLatin1Char('.'));
    const auto m = forma.match(limpio);
    const QString enteros = m.captured(2);
    const QString decimales = m.captured(3);
    // 15 digits keep value × 100 well inside 64 bits.
    if (!m.hasMatch() || (enteros.isEmpty() && decimales.isEmpty()) || enteros.size() > 15)
        return std::nullopt;
    // Exact decimal arithmetic: no binary rounding on the way to cents.
    qint64 valor = enteros.isEmpty() ? 0 : enteros.toLongLong() * 100;
    // Padding and then cutting reads "5" as 50 cents and "125" as 12. The third digit alone
    // settles the rounding: "1,125" gives 100 + 12 + 1 = 113.
    const QString dos = (decimales + QStringLiteral("00")).left(2);
    valor += dos.toLongLong();
    if (decimales.size() > 2 && decimales.at(2) >= QLatin1Char('5'))
        valor += 1;
    // The sign goes on after rounding, which is what rounds away from zero: "-0,005" gives -1.
    return m.captured(1) == QStringLiteral("-") ? -valor : valor;
}

QString avisoDeMonto(const QString& texto, const QString& mensaje)
{
    if (!conPuntoDeMiles(texto))
        return mensaje;
    if (mensaje.isEmpty())
        return QStringLiteral("Escribilo sin puntos de miles.");
    const QString propio = mensaje.endsWith(QLatin1Char('.')) ? mensaje.chopped(1) : mensaje;
    return propio + QStringLiteral(": escribilo sin puntos de miles.");
}

std::optional<qint64> montoDeCaja(const QString& texto, bool admiteCero)
{
    const auto centavos = centavosDeTexto(texto);
    // "-0,001" has already become 0 here, so it counts as zero and not as negative.
    if (!centavos || *centavos < 0 || (*centavos == 0 && !admiteCero))
        return std::nullopt;
    return centavos;
}

namespace {
const char* const kMesesDelAnio[] = {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio",
                                     "agosto", "septiembre", "octubre", "noviembre", "diciembre"};
}

QString fechaLarga(const QDate& fecha)
{
    static const char* const dias[] = {"lunes", "martes", "miércoles", "jueves", "viernes", "sábado", "domingo"};
    const auto& meses = kMesesDelAnio;
    if (!fecha.isValid())
        return {};
    // dayOfWeek runs from 1 (Monday) to 7 (Sunday) and month from 1, hence the - 1 and the order
    // of both tables.
    return QStringLiteral("%1 %2 de %3")
        .arg(QString::fromUtf8(dias[fecha.dayOfWeek() - 1]))
        .arg(fecha.day())
        .arg(QString::fromUtf8(meses[fecha.month() - 1]));
}

QString fechaLarga(const QDateTime& fecha)
{
    return fechaLarga(fecha.date());
}

QString mesYAnio(const QDate& fecha)
{
    if (!fecha.isValid())
        return {};
    return QString::fromUtf8(kMesesDelAnio[fecha.month() - 1]) + QLatin1Char(' ') + QString::number(fecha.year());
}

QString saludo(const QDateTime& momento)
{
    // Only the hour counts, so 19:59 is still afternoon.
    const int hora = momento.time().hour();
    if (hora < 13)
        return QStringLiteral("Buen día");
    if (hora > 19)
        return QStringLiteral("Buenas noches");
    return QStringLiteral("Buenas tardes");
}
