/*
 * Covers a window with a frameless modal one and shows in it the page with the highest level.
 * mostrar and quitar change _paginas and then call actualizar, which picks the page, shows or
 * hides the layer and puts on or takes off the application-wide event filter. That filter discards
 * input by asking esEntrada and esPropio. A separate filter on the covered window makes the layer
 * follow its position, size and visibility. Pages reach the layer through de, and notices through
 * mostrarAviso.
 */
#include "core/gates/capa_bloqueante.h"

#include "app/snack_bar.h"
#include "core/theme/app_colors.h"

#include <QAction>
#include <QCloseEvent>
#include <QApplication>
#include <QEvent>
#include <QShortcut>
#include <QTimer>
#include <QWindow>

namespace {
const QString kNombre = QStringLiteral("capaBloqueante");

bool esEntrada(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    // Shortcuts arrive as events of their own, so holding back the key presses alone would not
    // stop them.
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
    case QEvent::NativeGesture:
        return true;
    default:
        return false;
    }
}
} // namespace

CapaBloqueante::CapaBloqueante(QWidget* ventana)
    : QWidget(ventana, Qt::Window | Qt::FramelessWindowHint), _ventana(ventana), _snackBar(nullptr)
{
    setObjectName(kNombre);
    setWindowModality(Qt::ApplicationModal);
    // Closing the main window ends the application even while the layer shows.
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#capaBloqueante { background: %1; }").arg(QColor(AppColors::night).name()));
    _snackBar = new SnackBar(this);
    // This filter stays for the layer's whole life; the one on qApp comes and goes with
    // _filtrando.
    ventana->installEventFilter(this);
    hide();
}

// Asked from inside a layer, the window is that layer, so it is returned and no second one is
// stacked on it. Otherwise the window's own layer is found by name among its direct children, or
// created as its child.
CapaBloqueante* CapaBloqueante::de(QWidget* w)
{
    QWidget* ventana = w->window();
    if (auto* capa = qobject_cast<CapaBloqueante*>(ventana))
        return capa;
    if (auto* capa = ventana->findChild<CapaBloqueante*>(kNombre, Qt::FindDirectChildrenOnly))
        return capa;
    return new CapaBloqueante(ventana);
}

CapaBloqueante* CapaBloqueante::conteniendo(const QWidget* w)
{
    return w ? qobject_cast<CapaBloqueante*>(w->window()) : nullptr;
}

void CapaBloqueante::mostrar(QWidget* pagina, int nivel)
{
    if (pagina->parentWidget() != this)
        pagina->setParent(this);
    // Only a page not yet registered is connected, so a repeated call just changes its level. When
    // destroyed fires the page is half gone: the pointer serves as a key and is not followed.
    if (!_paginas.contains(pagina))
        connect(pagina, &QObject::destroyed, this, [this, pagina] {
            if (_paginas.remove(pagina))
                actualizar();
        });
    _paginas.insert(pagina, nivel);
    actualizar();
}

void CapaBloqueante::quitar(QWidget* pagina)
{
    // Taken off the map first, so when the deletion happens the destroyed handler finds nothing
    // and does not update again.
    if (!pagina || !_paginas.remove(pagina))
        return;
    pagina->hide();
    pagina->deleteLater();
    actualizar();
}

void CapaBloqueante::retirar(QWidget* pagina)
{
    if (CapaBloqueante* capa = conteniendo(pagina))
        capa->quitar(pagina);
    else if (pagina)
        pagina->deleteLater();
}

QWidget* CapaBloqueante::paginaActual() const
{
    QWidget* arriba = nullptr;
    int nivel = 0;
    // The comparison is strict, so between equal levels the map's order decides and not the order
    // of the calls. Pages that can coincide need different levels.
    for (auto it = _paginas.cbegin(); it != _paginas.cend(); ++it)
        if (!arriba || it.value() > nivel) {
            arriba = it.key();
            nivel = it.value();
        }
    return arriba;
}

void CapaBloqueante::actualizar()
{
    QWidget* arriba = paginaActual();
    for (auto it = _paginas.cbegin(); it != _paginas.cend(); ++it) {
        it.key()->setGeometry(rect());
        it.key()->setVisible(it.key() == arriba);
    }
    if (!arriba) {
        if (_filtrando) {
            qApp->removeEventFilter(this);
            _filtrando = false;
        }
        hide();
        if (_ventana && _ventana->isVisible())
            _ventana->activateWindow();
        return;
    }
    // The page first and the snack bar after it, or the page would cover the notices.
    arriba->raise();
    _snackBar->raise();
    if (!_filtrando) {
        qApp->installEventFilter(this);
        _filtrando = true;
    }
    // A hidden window gets its layer when it shows again.
    if (_ventana && _ventana != this && !_ventana->isVisible())
        return;
    if (!isVisible()) {
        // Placed before it is shown, so it does not appear somewhere else first.
        seguirVentana();
        show();
    }
    ponerArriba();
    // Focus already inside the page is left alone, so an update does not take it from the control
    // in use.
    if (!arriba->isAncestorOf(QApplication::focusWidget()))
        arriba->setFocus(Qt::OtherFocusReason);
}

void CapaBloqueante::seguirVentana()
{
    if (_ventana && _ventana != this)
        setGeometry(_ventana->geometry());
}

void CapaBloqueante::ponerArriba()
{
    // A modal dialog opened after the layer would take the input: the layer must be the
    // last modal window shown.
    if (isVisible() && windowHandle() && QGuiApplication::modalWindow() != windowHandle()) {
        hide();
        show();
    }
    raise();
    activateWindow();
}

bool CapaBloqueante::esPropio(const QObject* o) const
{
    for (; o; o = o->parent())
        if (o == this)
            return true;
    return false;
}

bool CapaBloqueante::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _ventana) {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            seguirVentana();
        // The layer goes and comes back with its window.
        else if (event->type() == QEvent::Hide)
            hide();
        else if (event->type() == QEvent::Show && bloqueando())
            QTimer::singleShot(0, this, [this] { actualizar(); });
        return false;
    }
    if (!_filtrando || _paginas.isEmpty())
        return false;
    const QEvent::Type type = event->type();
    // The layer's own Show is excluded by esPropio; otherwise the hide and show in ponerArriba
    // would set this off again.
    if (type == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow() && !esPropio(watched)
        && !_reafirmando) {
        // Something opened a window while the layer blocks: put the layer back on top.
        _reafirmando = true;
        // Waits for the next turn so that the new window is already up and the layer ends above
        // it. _reafirmando stays set until then, so several windows opened together cause one
        // call.
        QTimer::singleShot(0, this, [this] {
            _reafirmando = false;
            if (bloqueando())
                ponerArriba();
        });
        return false;
    }
    if (!esEntrada(type))
        return false;
    // Input reaches the native window before its widgets. A QWindow does not have the layer among
    // its parents, so esPropio would not recognise it and the handle is compared instead.
    if (auto* window = qobject_cast<QWindow*>(watched))
        return window != windowHandle();
    return !esPropio(watched);
}

void CapaBloqueante::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Hidden pages are resized too, so each has the right size when its turn comes.
    for (auto it = _paginas.cbegin(); it != _paginas.cend(); ++it)
        it.key()->setGeometry(rect());
    _snackBar->place();
}

void mostrarAviso(QWidget* w, const QString& texto)
{
    // The layer covers the window's own snack bar, so a notice from a page has to appear in the
    // layer.
    if (CapaBloqueante* capa = CapaBloqueante::conteniendo(w)) {
        // A page that has just left a hidden layer: the window below is where the user looks.
        if (capa->isVisible() || !capa->parentWidget())
            capa->snackBar()->showMessage(texto);
        else
            SnackBar::show(capa->parentWidget(), texto);
        return;
    }
    SnackBar::show(w, texto);
}

void CapaBloqueante::closeEvent(QCloseEvent* event)
{
    // The window manager's close shortcut must not take a blocking page away.
    if (bloqueando())
        event->ignore();
    else
        QWidget::closeEvent(event);
}
