#include "core/formato/formato.h"

#include <cmath>

QString pesos(double amount)
{
    // Round the cents half away from zero; -0.004 becomes 0 and loses its sign.
    const qint64 c = std::llround(amount * 100.0);
    const quint64 m = c < 0 ? quint64(0) - quint64(c) : quint64(c);
    const QString digitos = QString::number(m / 100);
    const quint64 centavos = m % 100;

    QString numero;
    numero.reserve(digitos.size() + digitos.size() / 3 + 3);
    for (qsizetype i = 0; i < digitos.size(); ++i) {
        if (i > 0 && (digitos.size() - i) % 3 == 0)
            numero += QLatin1Char('.');
        numero += digitos.at(i);
    }
    if (centavos != 0)
        numero += QLatin1Char(',') + QStringLiteral("%1").arg(centavos, 2, 10, QLatin1Char('0'));

    return (c < 0 ? QStringLiteral("-$ ") : QStringLiteral("$ ")) + numero;
}

QString fechaLarga(const QDate& fecha)
{
    static const char* const dias[] = {"lunes", "martes", "miércoles", "jueves", "viernes", "sábado", "domingo"};
    static const char* const meses[] = {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio",
                                        "agosto", "septiembre", "octubre", "noviembre", "diciembre"};
    if (!fecha.isValid())
        return {};
    return QStringLiteral("%1 %2 de %3")
        .arg(QString::fromUtf8(dias[fecha.dayOfWeek() - 1]))
        .arg(fecha.day())
        .arg(QString::fromUtf8(meses[fecha.month() - 1]));
}

QString fechaLarga(const QDateTime& fecha)
{
    return fechaLarga(fecha.date());
}

QString saludo(const QDateTime& momento)
{
    const int hora = momento.time().hour();
    if (hora < 13)
        return QStringLiteral("Buen día");
    if (hora > 19)
        return QStringLiteral("Buenas noches");
    return QStringLiteral("Buenas tardes");
}
