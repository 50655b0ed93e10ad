#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

// Money and dates as the shop reads them (Argentine conventions).

// "$ 1.234,50"; whole amounts without decimals; "-$ 1.234,50" below zero.
// Amounts live in integer cents: pass cents / 100.0.
QString pesos(double amount);

// "$1234.50": cents / 100 with exactly two decimals, a decimal point and no thousands separator;
// "$-12.50" below zero. The short form of list rows, cards and dialogs.
QString montoSimple(qint64 centavos);

// A typed amount in cents: a comma is read as the decimal point, any number of decimals, value × 100
// rounded half away from zero. Nothing for an empty or unreadable text ("abc", "1.234,56", "1e3"),
// nor when a point stands before exactly three digits ("5.000"): that is a thousands point.
// Every money field of the shop reads through here.
std::optional<qint64> centavosDeTexto(const QString& texto);

// What a field says when it refuses a typed amount: its own message, told to drop the thousands
// points when the text has one ("Ingresá un monto válido: escribilo sin puntos de miles.").
// A field that refuses in silence passes no message and shows only that advice.
QString avisoDeMonto(const QString& texto, const QString& mensaje);

// An amount typed in the cash-register dialogs, judged once rounded to cents: nothing when it is
// unreadable or negative, nor when it is zero unless `admiteCero` (an opening float or a count may
// be 0; a movement may not, so "0,001" is refused instead of becoming a movement of nothing).
std::optional<qint64> montoDeCaja(const QString& texto, bool admiteCero);

// "martes 5 de marzo": weekday, day and month in lower case, no year.
QString fechaLarga(const QDate& fecha);
QString fechaLarga(const QDateTime& fecha);
// "marzo 2026": the month in lower case and the year.
QString mesYAnio(const QDate& fecha);

// "Buen día" before 13 h, "Buenas tardes" from 13 to 19 h, "Buenas noches" from 20 h.
QString saludo(const QDateTime& momento);
