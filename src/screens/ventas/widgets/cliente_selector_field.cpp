/*
 * Shows a customer in a read-only text box and opens the search dialog on a click. The field does
 * not take over a choice by itself: the dialog's answer and the clear button just call _onChanged,
 * and the shown customer changes when the owner calls setCliente. Whether _cliente holds a value
 * decides the text, the icon, the tooltip and what the suffix button does.
 */
#include "screens/ventas/widgets/cliente_selector_field.h"

#include "core/theme/app_colors.h"
#include "core/theme/material_icon.h"
#include "core/widgets/app_text_field.h"
#include "screens/ventas/widgets/busqueda_diferida.h"
#include "screens/ventas/widgets/cliente_buscador_dialog.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

ClienteSelectorField::ClienteSelectorField(ProviderContainer& container, std::optional<ClienteModel> cliente,
                                           OnChanged onChanged, QWidget* parent)
    : QWidget(parent), _container(container), _cliente(std::move(cliente)), _onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("clienteSelectorField"));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    auto* boton = new QToolButton;
    boton->setObjectName(QStringLiteral("clienteSelectorButton"));
    boton->setAutoRaise(true);
    boton->setCursor(Qt::PointingHandCursor);
    boton->setIconSize(QSize(20, 20));
    // One button with two roles, decided at the click: without a customer it opens the search,
    // with one it reports an empty choice. _cliente is left as it is until setCliente.
    connect(boton, &QToolButton::clicked, this, [this] {
        if (!_cliente) {
            _elegir();
            return;
        }
        if (_onChanged)
            _onChanged(std::nullopt);
    });
    _campo = new AppTextField({.label = QStringLiteral("Cliente"), .suffix = boton}, this);
    _campo->lineEdit()->setReadOnly(true);
    _campo->lineEdit()->setFocusPolicy(Qt::NoFocus);
    // The read-only text takes no focus, so its button is the field's Tab stop.
    boton->setFocusPolicy(Qt::StrongFocus);
    _campo->lineEdit()->setCursor(Qt::PointingHandCursor);
    // The filter sits on the text box and on the field around it, because a mouse event goes to
    // the widget under the pointer. The button is not filtered and keeps its own click handler.
    _campo->lineEdit()->installEventFilter(this);
    _campo->installEventFilter(this);
    _campo->setCursor(Qt::PointingHandCursor);
    columna->addWidget(_campo);
    _mostrar();
}

void ClienteSelectorField::setCliente(std::optional<ClienteModel> cliente)
{
    _cliente = std::move(cliente);
    _mostrar();
}

QString ClienteSelectorField::textoMostrado() const
{
    return _campo->text();
}

void ClienteSelectorField::_mostrar()
{
    _campo->setText(_cliente ? _cliente->nombre : QStringLiteral("Consumidor final"));
    // Setting the text leaves the cursor at its end, which would scroll a long name to its tail.
    // Position 0 shows the beginning.
    _campo->lineEdit()->setCursorPosition(0);
    auto* boton = qobject_cast<QToolButton*>(_campo->suffix());
    const QColor color = QColor::fromRgba(AppColors::slate);
    boton->setIcon(materialIcon(_cliente ? QStringLiteral("close") : QStringLiteral("search"), 20, color));
    boton->setToolTip(_cliente ? QStringLiteral("Quitar cliente") : QString());
}

bool ClienteSelectorField::eventFilter(QObject* watched, QEvent* event)
{
    // Acts on the release of the left button and consumes it; other events go on to the usual
    // handling.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        _elegir();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ClienteSelectorField::_elegir()
{
    // The dialog may outlive this field (sign-out replaces the screen while it is open): a late
    // choice then reaches nobody.
    const QPointer<ClienteSelectorField> self(this);
    auto alElegir = [self](const std::optional<ClienteModel>& cliente) {
        if (self && self->_onChanged)
            self->_onChanged(cliente);
    };
    // A child of the main window, so that it stays above the application.
    auto* dialogo = new ClienteBuscadorDialog(_container, alElegir, window());
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    // Returns at once; the answer comes later through alElegir. Nothing here keeps the pointer, so
    // the dialog deletes itself on closing.
    dialogo->open();
}
