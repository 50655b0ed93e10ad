/*
 * Stacks two faces, a notice at index 0 and the rows with their chart at index 1, and turns
 * between them. mostrarAviso and mostrarDatos set the text of a face before showing it. The data
 * face is one box layout that changes direction with the window's width, and that direction is
 * itself the record of the current arrangement. The list and the chart come from the caller and
 * are adopted here.
 */
#include "screens/reportes/widgets/cuerpo_de_reporte.h"

#include "core/breakpoints/breakpoints.h"
#include "core/theme/app_theme.h"
#include "core/widgets/lista_de_filas.h"
#include "screens/reportes/widgets/grafico_de_barras.h"

#include <QBoxLayout>
#include <QLabel>
#include <QResizeEvent>

CuerpoDeReporte::CuerpoDeReporte(ListaDeFilas* lista, GraficoDeBarras* grafico, QWidget* parent)
    : QStackedWidget(parent), _grafico(grafico)
{
    auto* avisoCara = new QWidget(this);
    auto* columnaAviso = new QVBoxLayout(avisoCara);
    columnaAviso->setContentsMargins(24, 24, 24, 24);
    _aviso = new QLabel(avisoCara);
    _aviso->setObjectName(QStringLiteral("reporteAviso"));
    _aviso->setAlignment(Qt::AlignCenter);
    _aviso->setWordWrap(true);
    _aviso->setFont(AppTheme::font(15));
    _aviso->setProperty("tono", QStringLiteral("pizarra"));
    columnaAviso->addWidget(_aviso);

    auto* datos = new QWidget(this);
    _disposicion = new QBoxLayout(QBoxLayout::LeftToRight, datos);
    _disposicion->setContentsMargins(16, 8, 16, 16);
    _disposicion->setSpacing(16);
    auto* tarjeta = new QFrame(datos);
    tarjeta->setObjectName(QStringLiteral("graficoCard"));
    tarjeta->setProperty("card", true);
    // Maximum caps the card's height at its size hint, so it grows with the number of bars and not
    // with the window.
    tarjeta->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* columna = new QVBoxLayout(tarjeta);
    columna->setContentsMargins(18, 14, 18, 14);
    columna->setSpacing(6);
    _tituloGrafico = new QLabel(tarjeta);
    _tituloGrafico->setObjectName(QStringLiteral("graficoTitulo"));
    _tituloGrafico->setFont(AppTheme::font(16, QFont::DemiBold));
    columna->addWidget(_tituloGrafico);
    // The card now owns the chart; _grafico stays as a plain pointer for setMaximo.
    grafico->setParent(tarjeta);
    columna->addWidget(grafico);
    lista->setParent(datos);
    // No taller than its rows: a short report leaves no empty card under them.
    lista->setAltoAlContenido();
    // Side by side the widths go 3 to 2, about 600 and 400 out of 1000 pixels. The order of these
    // two calls fixes the indexes 0 and 1 that resizeEvent uses.
    _disposicion->addWidget(lista, 3, Qt::AlignTop);
    _disposicion->addWidget(tarjeta, 2, Qt::AlignTop);

    // mostrarAviso, mostrarDatos and aviso rely on this order of insertion.
    addWidget(avisoCara);
    addWidget(datos);
}

void CuerpoDeReporte::mostrarAviso(const QString& texto)
{
    _aviso->setText(texto);
    setCurrentIndex(0);
}

void CuerpoDeReporte::mostrarDatos(const QString& tituloDelGrafico)
{
    _aviso->clear();
    _tituloGrafico->setText(tituloDelGrafico);
    setCurrentIndex(1);
}

QString CuerpoDeReporte::aviso() const
{
    return currentIndex() == 0 ? _aviso->text() : QString();
}

bool CuerpoDeReporte::enColumnas() const
{
    return _disposicion->direction() == QBoxLayout::LeftToRight;
}

void CuerpoDeReporte::resizeEvent(QResizeEvent* event)
{
    QStackedWidget::resizeEvent(event);
    // Narrow windows: the chart first, the rows under it taking the rest of the height.
    const bool ancha = esVentanaAncha(this);
    // Acts just when the width class changes. The constructor's direction and stretches and the
    // chart's default of 8 bars already match the wide case, so a window that starts wide needs
    // nothing.
    if (ancha != enColumnas()) {
        // BottomToTop puts the chart, added last, on top without moving any widget, so the layout
        // indexes still hold.
        _disposicion->setDirection(ancha ? QBoxLayout::LeftToRight : QBoxLayout::BottomToTop);
        // In a column the stretch shares out height: 1 to 0 gives the spare room to the rows.
        _disposicion->setStretch(0, ancha ? 3 : 1);
        _disposicion->setStretch(1, ancha ? 2 : 0);
        // Fewer bars under a narrow window leave the rows their height.
        _grafico->setMaximo(ancha ? 8 : 4);
    }
}
