/*
 * An application-wide event filter works in two stages: at polish it stops the wheel from giving
 * focus to combo boxes and spin boxes, and later it withholds wheel events from those without
 * focus.
 */
#include "core/theme/rueda_con_foco.h"

#include "core/theme/filtro_de_aplicacion.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>

namespace {

QWidget* valorDeRueda(QObject* o)
{
    if (auto* combo = qobject_cast<QComboBox*>(o))
        return combo;
    return qobject_cast<QAbstractSpinBox*>(o);
}

class RuedaConFoco : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Polish && event->type() != QEvent::Wheel)
            return false;
        QWidget* w = valorDeRueda(watched);
        if (!w)
            return false;
        if (event->type() == QEvent::Polish) {
            // StrongFocus keeps Tab and click focus and drops only the wheel; a widget with
            // another policy keeps it.
            if (w->focusPolicy() == Qt::WheelFocus)
                w->setFocusPolicy(Qt::StrongFocus);
            return false;
        }
        if (w->hasFocus())
            return false;
        // Ignored, the wheel goes on to the parents: the scrolling page takes it.
        event->ignore();
        // True stops the widget from handling the wheel itself, which would change its value.
        return true;
    }
};

} // namespace

void instalarRuedaConFoco(QApplication& app)
{
    instalarFiltroUnaVez<RuedaConFoco>(app, "ruedaConFoco");
}
