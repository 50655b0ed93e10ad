/*
 * Reduces a list of groups to the largest few plus a remainder, and paints them as bars under a
 * legend. setBarras keeps the full list in _todas and the reduced one in _barras, so setMaximo can
 * cut again from the whole. The size hints and the painting both work from _barras and so agree on
 * the number of rows. Bar lengths come from fraccion, measured against the largest value shown,
 * which may be the remainder's.
 */
#include "screens/reportes/widgets/grafico_de_barras.h"

#include "core/formato/formato.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
constexpr int kAltoLeyenda = 28;
constexpr int kAltoFila = 30;
constexpr int kAltoBarra = 16;
constexpr int kAnchoMonto = 104;
} // namespace

GraficoDeBarras::GraficoDeBarras(QRgb color, QString leyendaValor, QString leyendaParte, QWidget* parent)
    : QWidget(parent), _color(color), _leyendaValor(std::move(leyendaValor)), _leyendaParte(std::move(leyendaParte))
{
    setObjectName(QStringLiteral("graficoDeBarras"));
    // With a Fixed height the widget follows sizeHint, which depends on the number of bars.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QList<GraficoDeBarras::Barra> GraficoDeBarras::principales(QList<Barra> barras, int maximo)
{
    // The stable sort keeps groups of equal value in the order they were given.
    std::stable_sort(barras.begin(), barras.end(), [](const Barra& a, const Barra& b) { return a.valor > b.valor; });
    if (barras.size() <= maximo)
        return barras;
    // With 50, 40, 30, 20 and a maximum of 2 the result is 50, 40 and "Otros" 50: one bar more
    // than the maximum, and last whatever its size. Its part stays unset unless at least one of
    // the groups it gathers has one.
    Barra otros{QStringLiteral("Otros"), 0, std::nullopt};
    for (qsizetype i = maximo; i < barras.size(); ++i) {
        otros.valor += barras.at(i).valor;
        if (barras.at(i).parte)
            otros.parte = otros.parte.value_or(0) + *barras.at(i).parte;
    }
    barras.resize(maximo);
    barras.append(otros);
    return barras;
}

double GraficoDeBarras::fraccion(qint64 valor, qint64 mayor)
{
    // Also keeps the division from meeting a zero when no bar has a positive value.
    if (mayor <= 0 || valor <= 0)
        return 0.0;
    return std::min(1.0, double(valor) / double(mayor));
}

void GraficoDeBarras::setBarras(QList<Barra> barras)
{
    _todas = std::move(barras);
    _barras = principales(_todas, _maximo);
    // The height may have changed with the number of bars, so the layout has to ask for the hint
    // again.
    updateGeometry();
    update();
}

void GraficoDeBarras::setMaximo(int maximo)
{
    if (maximo == _maximo)
        return;
    _maximo = maximo;
    // setBarras takes its list by value, so the groups are moved out of _todas and back in without
    // a copy.
    setBarras(std::move(_todas));
}

QSize GraficoDeBarras::sizeHint() const
{
    // Eight bars and "Otros" need 28 + 9 * 30 + 4 = 302 pixels.
    return {360, kAltoLeyenda + int(_barras.size()) * kAltoFila + 4};
}

QSize GraficoDeBarras::minimumSizeHint() const
{
    return {240, sizeHint().height()};
}

void GraficoDeBarras::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor lleno = QColor::fromRgba(_color);
    const QColor claro = AppColors::withOpacity(_color, 0.35);
    const QColor tinta = QColor::fromRgba(AppColors::slate);

    // The legend: what the light bar and the dark part stand for.
    p.setFont(AppTheme::font(12));
    const QFontMetrics leyenda(p.font());
    qreal x = 0;
    // Draws one colour sample with its text and moves x past them, so the next call lands to its
    // right.
    const auto muestra = [&](const QColor& color, const QString& texto) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(QRectF(x, 9, 10, 10), 2, 2);
        p.setPen(tinta);
        p.drawText(QRectF(x + 16, 0, leyenda.horizontalAdvance(texto) + 2, 28), Qt::AlignLeft | Qt::AlignVCenter, texto);
        x += 16 + leyenda.horizontalAdvance(texto) + 18;
    };
    const bool conParte = !_leyendaParte.isEmpty();
    // With a part, the whole bar is light and the part full colour; without one, the bar itself
    // takes the full colour.
    muestra(conParte ? claro : lleno, _leyendaValor);
    if (conParte)
        muestra(lleno, _leyendaParte);

    qint64 mayor = 0;
    for (const Barra& b : _barras)
        mayor = std::max(mayor, b.valor);
    // At a width of 360 the name gets 90, the bars start at 100 and a full bar measures 360 - 100
    // - 104 = 156.
    const int anchoEtiqueta = std::clamp(width() / 4, 80, 170);
    const qreal inicio = anchoEtiqueta + 10;
    const qreal largo = std::max<qreal>(0, width() - inicio - kAnchoMonto);
    p.setFont(AppTheme::font(13));
    const QFontMetrics metricas(p.font());
    for (qsizetype i = 0; i < _barras.size(); ++i) {
        const Barra& b = _barras.at(i);
        const qreal arriba = kAltoLeyenda + i * kAltoFila;
        p.setPen(QColor::fromRgba(AppColors::navy));
        p.drawText(QRectF(0, arriba, anchoEtiqueta, kAltoFila), Qt::AlignRight | Qt::AlignVCenter,
                   metricas.elidedText(b.etiqueta, Qt::ElideRight, anchoEtiqueta));
        const qreal y = arriba + (kAltoFila - kAltoBarra) / 2.0;
        // A positive value gets at least 3 pixels, so a tiny group can still be seen: 1 out of
        // 1000 on 156 pixels would be 0.156. Zero and negative values get no bar.
        const qreal ancho = std::max(fraccion(b.valor, mayor) * largo, b.valor > 0 ? 3.0 : 0.0);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::withOpacity(AppColors::border, 0.5));
        p.drawRoundedRect(QRectF(inicio, y, largo, kAltoBarra), 4, 4);
        if (ancho > 0) {
            p.setBrush(conParte ? claro : lleno);
            p.drawRoundedRect(QRectF(inicio, y, ancho, kAltoBarra), 4, 4);
        }
        if (conParte && b.parte && *b.parte > 0) {
            // Measured against the same mayor as the whole bar, so the lengths can be compared: a
            // part of 40 in a value of 100 darkens 40% of that bar. It is held to the bar's own
            // width.
            const qreal parte = std::min(ancho, fraccion(*b.parte, mayor) * largo);
            p.setBrush(lleno);
            p.drawRoundedRect(QRectF(inicio, y, std::max<qreal>(parte, 3.0), kAltoBarra), 4, 4);
        }
        p.setPen(tinta);
        // What the bar does not use is added to the text's room, so a full bar still leaves 104 -
        // 8 = 96 pixels for its amount.
        p.drawText(QRectF(inicio + ancho + 8, arriba, kAnchoMonto + largo - ancho - 8, kAltoFila), Qt::AlignLeft | Qt::AlignVCenter,
                   montoSimple(b.valor));
    }
}
