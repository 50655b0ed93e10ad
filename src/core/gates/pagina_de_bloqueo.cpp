/*
 * Builds the common frame of the blocking pages: a dark background, a scroll area and a centred
 * column inside it. The constructor fills the top of the column and agregar() appends to it, so
 * widgets appear in the order of the calls. The text label starts empty and is filled through
 * texto().
 */
#include "core/gates/pagina_de_bloqueo.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "screens/login/widgets/login_widgets.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

QLabel* textoDeBloqueo(const QString& texto, qreal size, QWidget* parent)
{
    QLabel* label = textoSecundario(texto, size, parent);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

PaginaDeBloqueo::PaginaDeBloqueo(const QString& icono, const QString& titulo, QWidget* parent) : QWidget(parent)
{
    AppTheme::dark().applyTo(this);
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    // Copied after the theme is applied, so that only the Window colour is replaced.
    QPalette fondo = palette();
    fondo.setColor(QPalette::Window, QColor::fromRgba(AppColors::night));
    setPalette(fondo);

    auto* columna = new QWidget;
    columna->setMaximumWidth(420);
    _columna = new QVBoxLayout(columna);
    _columna->setContentsMargins(0, 0, 0, 0);
    _columna->setSpacing(0);

    auto* icon = new QLabel(columna);
    icon->setPixmap(materialPixmap(icono, 56, QColor::fromRgba(AppColors::lavender), devicePixelRatioF()));
    icon->setAlignment(Qt::AlignHCenter);
    _columna->addWidget(icon);
    _columna->addSpacing(20);

    QLabel* title = tituloDeFormulario(titulo, columna);
    title->setObjectName(QStringLiteral("paginaTitulo"));
    title->setAlignment(Qt::AlignHCenter);
    _columna->addWidget(title);
    _columna->addSpacing(12);

    _texto = textoDeBloqueo(QString(), 15, columna);
    _texto->setObjectName(QStringLiteral("paginaTexto"));
    _columna->addWidget(_texto);

    // Centred both ways; the scroll area takes over when the window is too low.
    auto* contenido = new QWidget;
    contenido->setAutoFillBackground(false);
    auto* filas = new QVBoxLayout(contenido);
    filas->setContentsMargins(24, 32, 24, 32);
    filas->addStretch(1);
    auto* fila = new QHBoxLayout;
    fila->addStretch(1);
    // With 952 pixels between the margins, the column stops at its maximum of 420 and the side
    // stretches take 266 each. With 312, the 100 to 1 ratio leaves it about 306.
    fila->addWidget(columna, 100);
    fila->addStretch(1);
    filas->addLayout(fila);
    filas->addStretch(1);

    auto* scroll = new QScrollArea(this);
    // Lets the content grow to the height of the viewport; without it the stretches would have no
    // spare space with which to centre the column.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(contenido);
    scroll->viewport()->setAutoFillBackground(false);
    contenido->setObjectName(QStringLiteral("paginaContenido"));
    // setWidget() turns the automatic background fill on for its widget, so this rule is what lets
    // the dark colour through. Selecting by object name keeps it from applying to the children.
    contenido->setStyleSheet(QStringLiteral("QWidget#paginaContenido { background: transparent; }"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(scroll);
}

// The column's own spacing is 0, so `espacio` is the whole gap above `w`. The layout makes `w` a
// child of the column.
void PaginaDeBloqueo::agregar(QWidget* w, int espacio)
{
    _columna->addSpacing(espacio);
    _columna->addWidget(w);
}
