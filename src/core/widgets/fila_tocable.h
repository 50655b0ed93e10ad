#pragma once

#include <QWidget>

#include <functional>

// A row that acts when it is chosen (a line of a document form edits itself, a row of a list opens
// its record): a click anywhere but on its own buttons, or Enter or Space while it has the focus.
// Tab stops on it and a ring shows it.
class QLayout;

class FilaTocable : public QWidget {
    Q_OBJECT
public:
    FilaTocable(std::function<void()> alTocar, QWidget* parent);

    // The lines of a form are built again after every change: these keep the focus in the same
    // place. `posicionConFoco` gives the position of the line that holds the focus (itself or
    // one of its buttons) among the lines of the layout `lineas`, or -1; `enfocar` puts the
    // focus on the line at that position, or on the last one when fewer are left.
    static int posicionConFoco(const QLayout* lineas);
    static void enfocar(const QLayout* lineas, int posicion);
    // Rows built after the rest of the window would come last in the Tab order: this puts the
    // rows of `lineas` (each with its own buttons) right after `antes`, in their order.
    static void ordenarTab(QWidget* antes, const QLayout* lineas);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::function<void()> _alTocar;
};
