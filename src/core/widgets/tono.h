#pragma once

#include <QLabel>
#include <QString>

// The colours that carry a meaning, painted by the application style sheet.
enum class Tono { verde, ambar, rojo, pizarra, indigo, naranja };

// Text in the tone's colour.
void aplicarTono(QLabel* label, Tono tono);
// A badge: the text in the tone's colour on the same colour, faint.
QLabel* crearInsignia(const QString& texto, Tono tono, QWidget* parent = nullptr);
