/*
 * Assembles a page from a fixed-height title bar and a body that takes the remaining height. The
 * title bar is built here from a plain frame, and its object names are what the style sheet rules
 * match, so renaming them would lose the shared look.
 */
#include "core/navigation/pagina_simple.h"

#include "app/navigator.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

QToolButton* crearBotonDeBarra(const QString& icono, const QString& tooltip, const QString& objectName, QWidget* parent)
{
    // Without a parent the button has no owner until a layout or the caller gives it one.
    auto* boton = new QToolButton(parent);
    boton->setObjectName(objectName);
    boton->setToolTip(tooltip);
    boton->setAccessibleName(tooltip);
    boton->setIcon(materialIcon(icono, 24, Qt::white));
    boton->setIconSize(QSize(24, 24));
    boton->setFixedSize(40, 40);
    boton->setCursor(Qt::PointingHandCursor);
    return boton;
}

PaginaSimple::PaginaSimple(const QString& titulo, QWidget* cuerpo, const QList<QWidget*>& acciones, QWidget* parent)
    : QWidget(parent)
{
    // The same title bar as the section frame, painted by the same rules of the app style sheet.
    auto* barra = new QFrame(this);
    barra->setObjectName(QStringLiteral("appTitleBar"));
    barra->setFixedHeight(52);
    auto* fila = new QHBoxLayout(barra);
    fila->setContentsMargins(6, 0, 8, 0);
    fila->setSpacing(6);
    auto* volver = crearBotonDeBarra(QStringLiteral("arrow_back"), QStringLiteral("Volver"), QStringLiteral("volverButton"), barra);
    connect(volver, &QToolButton::clicked, this, [this] {
        // The Navigator is searched for on each click, so the page can be built before it is
        // pushed.
        if (Navigator* nav = Navigator::of(this))
            nav->pop();
    });
    fila->addWidget(volver);
    auto* etiqueta = new QLabel(titulo, barra);
    etiqueta->setObjectName(QStringLiteral("appTitleBarTitle"));
    etiqueta->setFont(AppTheme::font(16, QFont::Bold));
    // The title's length does not count towards the page's minimum width.
    etiqueta->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    fila->addWidget(etiqueta, 1);
    // Null entries are skipped, and the layout makes the others children of the bar, which then
    // owns them.
    for (QWidget* accion : acciones)
        if (accion)
            fila->addWidget(accion);

    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    columna->addWidget(barra);
    columna->addWidget(cuerpo, 1);
}
