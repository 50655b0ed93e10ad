#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QWidget>

// The indigo title bar of section screens and pages: "Volver" (pops the route), the title, and
// the screen's actions at its right end.
class QToolButton;

// An icon button of a title bar: a white Material icon, with its tooltip as accessible name.
QToolButton* crearBotonDeBarra(const QString& icono, const QString& tooltip, const QString& objectName,
                               QWidget* parent = nullptr);

// The round "+" button floating at the bottom right of a list, with its tooltip as accessible name.
class QPushButton;
QPushButton* crearBotonFlotante(const QString& tooltip, const QString& objectName, QWidget* parent = nullptr);

class BarraDeTitulo : public QFrame {
    Q_OBJECT
public:
    BarraDeTitulo(const QString& title, const QList<QWidget*>& actions, QWidget* parent = nullptr);
};

// Holds one child centred horizontally, at most `maxWidth` wide, filling the height; an optional
// floating button sits at its bottom-right corner, above the child.
class ContenidoAcotado : public QWidget {
public:
    ContenidoAcotado(int maxWidth, QWidget* child, QWidget* floating, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void place();
    int _maxWidth;
    QPointer<QWidget> _child;
    QPointer<QWidget> _floating;
};
