#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Reads CSV text the way a spreadsheet does: cells split by `separador`, rows by CR LF or LF,
// a quoted cell may hold separators, line breaks and doubled quotes. Nothing is trimmed.
inline QList<QStringList> leerCsv(const QString& texto, QChar separador = u';')
{
    QList<QStringList> filas;
    QStringList fila;
    QString celda;
    bool entreComillas = false;
    bool hayFila = false;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        hayFila = true;
        if (entreComillas) {
            if (c == u'"' && i + 1 < texto.size() && texto.at(i + 1) == u'"') {
                celda += u'"';
                ++i;
            } else if (c == u'"') {
                entreComillas = false;
            } else {
                celda += c;
            }
        } else if (c == u'"') {
            entreComillas = true;
        } else if (c == separador) {
            fila.append(celda);
            celda.clear();
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < texto.size() && texto.at(i + 1) == u'\n')
                ++i;
            fila.append(celda);
            filas.append(fila);
            fila.clear();
            celda.clear();
            hayFila = false;
        } else {
            celda += c;
        }
    }
    if (hayFila) {
        fila.append(celda);
        filas.append(fila);
    }
    return filas;
}
