#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

// The frame of a gate's blocking page: dark, the column centred and at most 420 wide, scrolling
// when the window is too low; an icon, a title and a text on top, then what the page adds.
class PaginaDeBloqueo : public QWidget {
    Q_OBJECT
public:
    PaginaDeBloqueo(const QString& icono, const QString& titulo, QWidget* parent = nullptr);

    QLabel* texto() const { return _texto; }
    // Adds a widget under the text, `espacio` pixels below the previous one.
    void agregar(QWidget* w, int espacio);

private:
    QVBoxLayout* _columna;
    QLabel* _texto;
};

// A centred text of these pages, in lavender, wrapping.
QLabel* textoDeBloqueo(const QString& texto, qreal size, QWidget* parent);
