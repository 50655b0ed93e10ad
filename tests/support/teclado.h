#pragma once

#include <QApplication>
#include <QStringList>
#include <QTest>
#include <QWidget>

// The names of the widgets Tab visits from `desde`, one per press; a field's inner line edit is
// named after the nearest named ancestor, so the list reads like the form.
inline QStringList recorridoDeTab(QWidget* desde, int pasos)
{
    auto nombre = [](QWidget* w) {
        for (QWidget* p = w; p; p = p->parentWidget())
            if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_"))
                && !p->objectName().startsWith(QLatin1String("appTextField")))
                return p->objectName();
        return QString::fromLatin1(w ? w->metaObject()->className() : "nada");
    };
    QStringList visitados;
    desde->setFocus(Qt::TabFocusReason);
    visitados << nombre(QApplication::focusWidget());
    for (int i = 0; i < pasos; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visitados << nombre(QApplication::focusWidget());
    }
    return visitados;
}

// Enter on whatever has the focus, as a user presses it.
inline void enterEnElFoco()
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

// The offscreen platform leaves no window active when a dialog closes, where a desktop gives the
// activation back to the window below: tests hand it back before reading the focus.
inline bool reactivar(QWidget* ventana)
{
    ventana->activateWindow();
    return QTest::qWaitForWindowActive(ventana);
}
