#include "core/theme/texto_plano.h"

#include "core/theme/filtro_de_aplicacion.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>

namespace {

constexpr const char* kMarcado = "ordavioMarcado";

// Qt polishes a widget before it first shows it and before a layout first measures it (a
// tooltip's label in its constructor, before its first text is laid out), so the format is plain
// before any text is parsed; later texts keep it.
class TextoPlano : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish)
            if (auto* label = qobject_cast<QLabel*>(watched); label && !tieneMarcado(label))
                label->setTextFormat(Qt::PlainText);
        return false;
    }
};

} // namespace

void instalarTextoPlano(QApplication& app)
{
    instalarFiltroUnaVez<TextoPlano>(app, "textoPlano");
}

QLabel* conMarcado(QLabel* label)
{
    label->setProperty(kMarcado, true);
    label->setTextFormat(Qt::RichText);
    return label;
}

bool tieneMarcado(const QLabel* label)
{
    return label->property(kMarcado).toBool();
}
