#pragma once

#include <QList>
#include <QWidget>

class QToolButton;

// A page of its own, outside the section frame (no top bar, no sidebar): the title bar with
// "Volver", the title and the page's actions, and the body below it.
class PaginaSimple : public QWidget {
    Q_OBJECT
public:
    PaginaSimple(const QString& titulo, QWidget* cuerpo, const QList<QWidget*>& acciones = {}, QWidget* parent = nullptr);
};

// An icon button of a title bar: a white Material icon, with its tooltip as accessible name.
QToolButton* crearBotonDeBarra(const QString& icono, const QString& tooltip, const QString& objectName,
                               QWidget* parent = nullptr);
