#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Money and dates as the shop reads them (Argentine conventions).

// "$ 1.234,50"; whole amounts without decimals; "-$ 1.234,50" below zero.
// Amounts live in integer cents: pass cents / 100.0.
QString pesos(double amount);

// "martes 5 de marzo": weekday, day and month in lower case, no year.
QString fechaLarga(const QDate& fecha);
QString fechaLarga(const QDateTime& fecha);

// "Buen día" before 13 h, "Buenas tardes" from 13 to 19 h, "Buenas noches" from 20 h.
QString saludo(const QDateTime& momento);
