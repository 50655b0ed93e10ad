/*
 * Shows the quotes as a column of rows, or a centred notice when there are none. A session change
 * decides whether the floating button is visible, and a change in the list provider rebuilds the
 * rows from the state read at that moment. Row taps and the form's saved signal push pages on the
 * navigator found above this widget; without one they do nothing.
 */
#include "screens/presupuestos/presupuestos_list_screen.h"

#include "app/navigator.h"
#include "controllers/auth_controller.h"
#include "core/navigation/app_scaffold.h"
#include "core/navigation/barra_de_titulo.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "core/widgets/tono.h"
#include "core/widgets/vista_de_datos.h"
#include "providers/auth_providers.h"
#include "providers/presupuestos_providers.h"
#include "screens/presupuestos/presupuesto_detail_screen.h"
#include "screens/presupuestos/presupuesto_form_screen.h"
#include "screens/presupuestos/presupuesto_list_item.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

PresupuestosListScreen::PresupuestosListScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container)
{
    setObjectName(QStringLiteral("presupuestosListScreen"));
    _caras = new QStackedWidget;
    auto* vacia = new QLabel(QStringLiteral("Todavía no hay presupuestos"), _caras);
    vacia->setObjectName(QStringLiteral("presupuestosVacia"));
    vacia->setAlignment(Qt::AlignCenter);
    vacia->setFont(AppTheme::font(15));
    aplicarTono(vacia, Tono::pizarra);

    auto* area = new QScrollArea(_caras);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto* contenido = new QWidget;
    contenido->setObjectName(QStringLiteral("presupuestosLista"));
    auto* columna = new QVBoxLayout(contenido);
    columna->setContentsMargins(16, 8, 16, 88); // room for the floating button
    columna->setSpacing(0);
    // The rows have a layout of their own, so _mostrar can empty it completely without losing the
    // stretch below that keeps them at the top.
    _filas = new QVBoxLayout;
    _filas->setSpacing(0);
    columna->addLayout(_filas);
    columna->addStretch();
    area->setWidget(contenido);
    // The order fixes the indexes _mostrar uses: 0 is the notice, 1 the scrolling list.
    _caras->addWidget(vacia);
    _caras->addWidget(area);
    _vista = new VistaDeDatos(_caras);

    auto* actualizar =
        crearBotonDeBarra(QStringLiteral("refresh"), QStringLiteral("Actualizar"), QStringLiteral("actualizarButton"));
    connect(actualizar, &QToolButton::clicked, this, [this] { _container.refresh(presupuestosListProvider); });
    // The key goes through click(), so it does nothing while the button is disabled.
    connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, actualizar, &QToolButton::click);

    connect(this, &PresupuestosListScreen::presupuestoElegido, this, [this](const QString& id) {
        if (Navigator* nav = Navigator::of(this))
            nav->push(new PresupuestoDetailScreen(_container, id));
    });

    _nuevo = new QPushButton(QStringLiteral("Nuevo presupuesto"));
    _nuevo->setObjectName(QStringLiteral("nuevoPresupuestoButton"));
    _nuevo->setProperty("variant", QStringLiteral("filled"));
    _nuevo->setProperty("fabAncho", true);
    _nuevo->setIcon(materialIcon(QStringLiteral("add"), 24, Qt::white));
    _nuevo->setIconSize(QSize(24, 24));
    _nuevo->setCursor(Qt::PointingHandCursor);
    connect(_nuevo, &QPushButton::clicked, this, [this] { _nuevoPresupuesto(); });

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(new AppScaffold(container, {.title = QStringLiteral("Presupuestos"),
                                                .body = _vista,
                                                .section = AppSection::presupuestos,
                                                .actions = {actualizar},
                                                .floatingActionButton = _nuevo}));
    // The callbacks touch the button, the view and the rows, so they are subscribed once all of
    // these exist. The two direct calls then show the state already held, without waiting for a
    // change.
    _sesion = container.listen(authControllerProvider, this, [this] { _seguirSesion(); });
    _lista = container.listen(presupuestosListProvider, this, [this] { _mostrar(); });
    _seguirSesion();
    _mostrar();
}

void PresupuestosListScreen::_seguirSesion()
{
    // Without a signed-in user the pointer is null and the button stays hidden.
    const UserModel* user = usuarioDe(_container.read(authControllerProvider)->state());
    _nuevo->setVisible(user && user->hasPermission(QStringLiteral("ingresar_ventas")));
}

// The form, and once it saved (while this list is still shown) the new quote's page over the list.
void PresupuestosListScreen::_nuevoPresupuesto()
{
    Navigator* nav = Navigator::of(this);
    // Checked before the form is created, because the form has no parent until it is pushed.
    if (!nav)
        return;
    auto* form = new PresupuestoFormScreen(_container);
    // With this list as context, the connection ends if the list is destroyed while the form is
    // open. The form must be off the stack when guardado arrives, or the list is not on top and no
    // page is pushed.
    connect(form, &PresupuestoFormScreen::guardado, this, [this](const PresupuestoModel& p) {
        if (Navigator* n = Navigator::of(this); n && n->isOnTop(this))
            n->push(new PresupuestoDetailScreen(_container, p.id));
    });
    nav->push(form);
}

void PresupuestosListScreen::_mostrar()
{
    const auto estado = _container.read(presupuestosListProvider)->state();
    // Past this check the state's value is dereferenced without another test.
    if (!_vista->mostrar(estado))
        return;
    // takeAt gives up the layout item but not its widget, so each is disposed of separately. The
    // row being removed may still be handling its own tap, hence deleteLater; hide() takes it off
    // the screen until then.
    while (QLayoutItem* item = _filas->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const auto& presupuestos = estado.value->data;
    for (qsizetype i = 0; i < presupuestos.size(); ++i) {
        // A line goes before each row but the first: three quotes give five widgets.
        if (i > 0) {
            auto* linea = new QFrame;
            linea->setFrameShape(QFrame::HLine);
            linea->setFixedHeight(1);
            linea->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 0.08); border: none;"));
            _filas->addWidget(linea);
        }
        // Copied for the lambda, which outlives the local state.
        const QString id = presupuestos.at(i).id;
        _filas->addWidget(new PresupuestoListItem(presupuestos.at(i), [this, id] { emit presupuestoElegido(id); }));
    }
    _caras->setCurrentIndex(presupuestos.isEmpty() ? 0 : 1);
}
