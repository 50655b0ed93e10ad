#pragma once

#include "support/captura.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHash>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cmath>

// What an open drop-down list shows: whether every entry is in view, and the weakest contrast
// between an entry's text and its row's background (1 is text the colour of its background).
struct DesplegableAbierto {
    bool todasALaVista = false;
    double contrasteMinimo = 0;
};

namespace desplegable_detalle {
inline double luminancia(QRgb c)
{
    auto canal = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * canal(qRed(c)) + 0.7152 * canal(qGreen(c)) + 0.0722 * canal(qBlue(c));
}
inline double contraste(QRgb a, QRgb b)
{
    const double la = luminancia(a), lb = luminancia(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
} // namespace desplegable_detalle

// Opens `combo`'s list, measures it (the rows other than the current one, which is highlighted),
// saves its picture as `captura` when pictures are asked for, and closes it.
inline DesplegableAbierto abrirDesplegable(QComboBox* combo, const QString& captura)
{
    using namespace desplegable_detalle;
    DesplegableAbierto r;
    combo->showPopup();
    QAbstractItemView* vista = combo->view();
    if (!QTest::qWaitFor([&] { return vista->isVisible(); }, 2000))
        return r;
    QCoreApplication::processEvents();
    guardarCaptura(vista->window(), captura);
    const QImage imagen = vista->viewport()->grab().toImage();
    const QRect visible = vista->viewport()->rect();
    r.todasALaVista = vista->verticalScrollBar()->maximum() == 0;
    r.contrasteMinimo = 100;
    for (int fila = 0; fila < combo->count(); ++fila) {
        const QRect rect = vista->visualRect(combo->model()->index(fila, combo->modelColumn()));
        // Whole rows top to bottom; a wide entry may run past the list's right edge.
        const bool aLaVista = rect.top() >= visible.top() && rect.bottom() <= visible.bottom();
        r.todasALaVista = r.todasALaVista && aLaVista;
        if (fila == combo->currentIndex() || !aLaVista)
            continue;
        // The row's background is its most frequent colour; its text, the pixel farthest from it.
        QHash<QRgb, int> veces;
        const QRect dentro = rect.intersected(imagen.rect());
        for (int y = dentro.top(); y <= dentro.bottom(); ++y)
            for (int x = dentro.left(); x <= dentro.right(); ++x)
                ++veces[imagen.pixel(x, y)];
        QRgb fondo = 0;
        for (auto it = veces.cbegin(); it != veces.cend(); ++it)
            if (it.value() > veces.value(fondo))
                fondo = it.key();
        double mejor = 1;
        for (auto it = veces.cbegin(); it != veces.cend(); ++it)
            mejor = std::max(mejor, contraste(fondo, it.key()));
        r.contrasteMinimo = std::min(r.contrasteMinimo, mejor);
    }
    combo->hidePopup();
    return r;
}
