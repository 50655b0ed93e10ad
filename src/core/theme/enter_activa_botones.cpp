/*
 * An application-wide event filter turns a plain Return or Enter press on a focused, enabled
 * button into a click, or opens the menu of a tool button that is all menu.
 */
#include "core/theme/enter_activa_botones.h"

#include "core/theme/filtro_de_aplicacion.h"

#include <QApplication>
#include <QKeyEvent>
#include <QCheckBox>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>

namespace {

class EnterActivaBotones : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad's Enter arrives with KeypadModifier set, so that bit is masked out first;
        // Ctrl+Enter still has a modifier left and passes through. Skipping auto-repeat makes a
        // held key act once.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->isAutoRepeat()
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        // Check boxes and radio buttons keep Space; Enter on them belongs to their form.
        if (!button || !button->hasFocus() || !button->isEnabled() || qobject_cast<QCheckBox*>(button)
            || qobject_cast<QRadioButton*>(button))
            return false;
        auto* tool = qobject_cast<QToolButton*>(button);
        // An InstantPopup button opens its menu on a mouse press, which click() does not imitate.
        if (tool && tool->menu() && tool->popupMode() == QToolButton::InstantPopup)
            tool->showMenu();
        else
            button->click();
        return true;
    }
};

} // namespace

void instalarEnterEnBotones(QApplication& app)
{
    instalarFiltroUnaVez<EnterActivaBotones>(app, "enterActivaBotones");
}
