/*
 * Shows one checkable button per payment key, as joined segments or as wrapping chips. Resize and
 * show events, and resizes of the top-level window, lead to elegirForma, which has construir
 * rebuild the buttons only when the shape changes. The selection lives in _value, and marcar
 * copies it onto the buttons after a rebuild, a setValue or a click. A click goes through elegido,
 * which restores the marks and passes the key to the owner's callback.
 */
#include "screens/ventas/widgets/forma_pago_selector.h"

#include "core/breakpoints/breakpoints.h"
#include "core/theme/app_colors.h"
#include "core/theme/material_icon.h"
#include "core/widgets/fila_fluida.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>

namespace {
constexpr int kAnchoSegmentado = 700;
}

QString etiquetaFormaPago(const QString& clave)
{
    static const QHash<QString, QString> etiquetas = {
        {QStringLiteral("efectivo"), QStringLiteral("Efectivo")},
        {QStringLiteral("tarjeta"), QStringLiteral("Tarjeta")},
        {QStringLiteral("transferencia"), QStringLiteral("Transferencia")},
        {QStringLiteral("mercado_pago"), QStringLiteral("Mercado Pago")},
        {QStringLiteral("cuenta_corriente"), QStringLiteral("Cuenta corriente")},
    };
    return etiquetas.value(clave, clave);
}

FormaPagoSelector::FormaPagoSelector(QString value, std::function<void(const QString&)> onChanged,
                                     QStringList opciones, bool compact, QWidget* parent)
    : QWidget(parent), _value(std::move(value)), _onChanged(std::move(onChanged)), _opciones(std::move(opciones)),
      _compact(compact)
{
    setObjectName(QStringLiteral("formaPagoSelector"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Builds the buttons already here, so boton() finds them before the widget is shown; showEvent
    // checks the shape again.
    elegirForma();
}

void FormaPagoSelector::setValue(const QString& value)
{
    // Does not call _onChanged, so the owner can answer from inside that callback without a loop.
    // A key that is not offered leaves the buttons unchecked.
    _value = value;
    marcar();
}

void FormaPagoSelector::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    elegirForma();
}

void FormaPagoSelector::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The form follows the window's width, which can change without this widget changing its own.
    if (window() != this && _ventanaVigilada != window()) {
        // The QPointer is null again if the earlier window was destroyed, so the filter is removed
        // only from a living one.
        if (_ventanaVigilada)
            _ventanaVigilada->removeEventFilter(this);
        _ventanaVigilada = window();
        _ventanaVigilada->installEventFilter(this);
    }
    elegirForma();
}

bool FormaPagoSelector::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _ventanaVigilada && event->type() == QEvent::Resize)
        elegirForma();
    return QWidget::eventFilter(watched, event);
}

void FormaPagoSelector::elegirForma()
{
    // Three keys give segments at any width; four keys give chips at 699 and segments at 700,
    // unless _compact is set.
    const bool segmentado = _opciones.size() < 4 || (!_compact && anchoVentana(this) >= kAnchoSegmentado);
    // _segmentado starts false, so without _construido a first answer of chips would look
    // unchanged and no button would be built.
    if (_construido && segmentado == _segmentado)
        return;
    _segmentado = segmentado;
    _construido = true;
    construir();
}

void FormaPagoSelector::construir()
{
    // Read before the buttons are deleted, because the focus goes with them.
    const bool teniaFoco = focusWidget() && isAncestorOf(focusWidget());
    qDeleteAll(_botones);
    _botones.clear();
    // A widget accepts a new layout only once the old one is gone.
    delete layout();

    QLayout* fila = nullptr;
    if (_segmentado) {
        auto* segmentos = new QHBoxLayout(this);
        segmentos->setSpacing(0);
        fila = segmentos;
    } else {
        fila = new FilaFluida(8, 4, this);
    }
    fila->setContentsMargins(0, 0, 0, 0);

    for (qsizetype i = 0; i < _opciones.size(); ++i) {
        const QString& clave = _opciones[i];
        auto* b = new QPushButton(etiquetaFormaPago(clave), this);
        b->setObjectName(QStringLiteral("formaPago_") + clave);
        b->setCheckable(true);
        b->setAutoDefault(false);
        if (_segmentado) {
            b->setProperty("segmento", true);
            const bool primero = i == 0;
            const bool ultimo = i == _opciones.size() - 1;
            // Three keys get "inicio", "medio" and "fin"; a single key is both first and last and
            // gets "unico".
            b->setProperty("borde", primero && ultimo ? "unico"
                                    : primero        ? "inicio"
                                    : ultimo         ? "fin"
                                                     : "medio");
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        } else {
            b->setProperty("chip", true);
        }
        // The owner decides: a click only asks, setValue marks.
        connect(b, &QPushButton::clicked, this, [this, clave] { elegido(clave); });
        fila->addWidget(b);
        _botones.insert(clave, b);
    }
    marcar();
    // The focus returns to the chosen key's new button, or to the first one when _value matches no
    // key.
    if (teniaFoco)
        if (QPushButton* b = _botones.value(_value, _opciones.isEmpty() ? nullptr : _botones.value(_opciones.first())))
            b->setFocus();
}

void FormaPagoSelector::marcar()
{
    for (auto it = _botones.cbegin(); it != _botones.cend(); ++it) {
        QPushButton* b = it.value();
        const bool elegida = it.key() == _value;
        b->setChecked(elegida);
        if (_segmentado)
            b->setIcon(elegida ? materialIcon(QStringLiteral("check"), 18, QColor::fromRgba(AppColors::indigo)) : QIcon());
    }
}

void FormaPagoSelector::elegido(const QString& clave)
{
    const bool yaElegida = clave == _value;
    // With "efectivo" chosen, a click on "tarjeta" makes Qt check it; this unchecks it again, and
    // it stays so if the owner refuses.
    marcar(); // undo the button's own toggle until the owner answers
    // A segment already chosen stays as it is; a chip reports every tap.
    if (_segmentado && yaElegida)
        return;
    if (_onChanged)
        _onChanged(clave);
}
