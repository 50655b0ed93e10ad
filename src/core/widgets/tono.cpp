#include "core/widgets/tono.h"

#include <QStyle>

namespace {
const char* nombre(Tono tono)
{
    switch (tono) {
    case Tono::verde: return "verde";
    case Tono::ambar: return "ambar";
    case Tono::rojo: return "rojo";
    case Tono::pizarra: return "pizarra";
    case Tono::indigo: return "indigo";
    case Tono::naranja: return "naranja";
    }
    return "pizarra";
}
} // namespace

void aplicarTono(QLabel* label, Tono tono)
{
    label->setProperty("tono", QString::fromLatin1(nombre(tono)));
    // A property change after polishing needs a new polish for the sheet to see it.
    label->style()->unpolish(label);
    label->style()->polish(label);
}

QLabel* crearInsignia(const QString& texto, Tono tono, QWidget* parent)
{
    auto* label = new QLabel(texto, parent);
    label->setProperty("insignia", true);
    aplicarTono(label, tono);
    return label;
}
