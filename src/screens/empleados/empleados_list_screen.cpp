/*
 * Shows the shop's accounts to an administrator and runs the changes chosen from each row's menu.
 * `_mostrar` is the single place that decides what is on screen: it runs on each session or list
 * change and picks a notice, the loading view or the rows, which it rebuilds only when the list or
 * the signed-in user differs from `_mostrados`. A menu choice goes through `_elegir` to one
 * coroutine per kind of change, and these end in `_cambiar`, which checks the role, sends the
 * request and invalidates the list. The rows are never edited in place; the new reading brings the
 * change back through `_mostrar`.
 */
#include "screens/empleados/empleados_list_screen.h"

#include "screens/empleados/comisiones_screen.h"
#include "app/navigator.h"
#include "app/snack_bar.h"
#include "controllers/auth_controller.h"
#include "core/navigation/app_scaffold.h"
#include "core/state/async_value.h"
#include "core/navigation/barra_de_titulo.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/mostrar_dialogo.h"
#include "core/widgets/vista_de_datos.h"
#include "providers/auth_providers.h"
#include "providers/empleados_providers.h"
#include "screens/caja/widgets/dialogo_de_caja.h"
#include "screens/empleados/comisiones_screen.h"
#include "screens/empleados/empleado_form_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kAncho = 820;
constexpr QRgb kIndigo = 0xFF3D4FA8;
constexpr QRgb kVerde = 0xFF4F9D6E;
// Both prefixes end in a colon and a space because `_cambiar` appends the error's text directly
// after them.
const QString kPrefijoRol = QStringLiteral("No se pudo cambiar el rol: ");
const QString kPrefijoActualizar = QStringLiteral("No se pudo actualizar: ");

// A round badge with a white icon.
QLabel* insigniaRedonda(const QString& icono, QRgb fondo, QWidget* parent)
{
    constexpr int lado = 40;
    const qreal dpr = parent ? parent->devicePixelRatioF() : 1.0;
    // The pixmap is allocated in device pixels and then told its ratio, so the drawing below keeps
    // using 40 by 40 logical units. At a ratio of 1.5 it holds 60 by 60 pixels and stays sharp.
    QPixmap pixmap(QSize(lado, lado) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(fondo));
    p.drawEllipse(QRectF(0, 0, lado, lado));
    // A 20-unit icon inside the 40-unit circle leaves (40 - 20) / 2 = 10 on each side.
    p.drawPixmap(10, 10, materialPixmap(icono, 20, Qt::white, dpr));
    p.end();
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("avatar"));
    label->setPixmap(pixmap);
    label->setFixedSize(lado, lado);
    return label;
}

// Gives an account the administrator role only once asked: it opens the whole shop to that person.
class ConfirmarAdministradorDialog : public DialogoDeCaja {
public:
    ConfirmarAdministradorDialog(const QString& nombre, QWidget* parent)
        : DialogoDeCaja(QStringLiteral("Hacer administrador"), QStringLiteral("Hacer administrador"), parent)
    {
        setObjectName(QStringLiteral("confirmarAdministradorDialog"));
        setFixedWidth(460);
        nota(nombre + QStringLiteral(" va a poder ver y cambiar todo el comercio: empleados, comisiones, perfil del "
                                     "negocio, dispositivos y cobros. ¿Querés hacerlo administrador?"),
             "confirmacionTexto");
        // Granting is not the default: the focus starts on "Cancelar".
        if (auto* cancelar = findChild<QPushButton*>(QStringLiteral("cancelarButton")))
            enfocarAlAbrir(cancelar);
    }

protected:
    // There is nothing to validate: accepting gives `QDialog::Accepted`, the one result with which
    // `_cambiarRole` goes on.
    void confirmar() override { accept(); }
};

// "Comisión sobre sus ventas": one field; "Guardar" closes with its text, trimmed.
class ComisionDialog : public DialogoDeCaja {
public:
    ComisionDialog(std::optional<qint64> actual, QWidget* parent)
        : DialogoDeCaja(QStringLiteral("Comisión sobre sus ventas"), QStringLiteral("Guardar"), parent)
    {
        setObjectName(QStringLiteral("comisionDialog"));
        _campo = campoDeTexto(QStringLiteral("Porcentaje (%)"), "comisionPorcentaje", QStringLiteral("Vacío = sin comisión"));
        // The hint only suggests a numeric keyboard and rejects nothing; the text is parsed by
        // `_editarComision` after the dialog closes.
        _campo->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // With no commission set the field stays empty, which is also how the user removes one; a
        // commission of 5 opens as "5".
        if (actual)
            _campo->setText(QString::number(*actual));
        enfocarAlAbrir(_campo->lineEdit());
    }
    QString respuesta() const { return _campo->text().trimmed(); }

protected:
    void confirmar() override { accept(); }

private:
    AppTextField* _campo;
};
} // namespace

const QString EmpleadosListScreen::kSoloAdministrador = QStringLiteral("Solo un administrador puede administrar los empleados.");

QString EmpleadosListScreen::subtitulo(const EmpleadoModel& e)
{
    QString texto = e.email + QStringLiteral(" · ") +
                    (e.isAdminComercio() ? QStringLiteral("Administrador") : QStringLiteral("Empleado"));
    // The test is for presence, not for a positive number: an account without a commission gets no
    // such part, while one set to 0 would read "0% comisión".
    if (e.comisionPorcentaje)
        texto += QStringLiteral(" · ") + QString::number(*e.comisionPorcentaje) + QStringLiteral("% comisión");
    if (!e.activo())
        texto += QStringLiteral(" · Suspendido");
    return texto;
}

QList<QPair<QString, QString>> EmpleadosListScreen::acciones(const EmpleadoModel& e)
{
    // The list has three items: the opposite role, the commission and the opposite state. The
    // first string of each pair is the key that `_elegir` compares and the action's object name,
    // so a key renamed here must be renamed there too.
    return {e.isAdminComercio() ? qMakePair(QStringLiteral("hacer_empleado"), QStringLiteral("Hacer empleado"))
                                : qMakePair(QStringLiteral("hacer_admin"), QStringLiteral("Hacer administrador")),
            qMakePair(QStringLiteral("comision"), QStringLiteral("Editar comisión")),
            e.activo() ? qMakePair(QStringLiteral("suspender"), QStringLiteral("Suspender"))
                       : qMakePair(QStringLiteral("reactivar"), QStringLiteral("Reactivar"))};
}

EmpleadosListScreen::EmpleadosListScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container)
{
    setObjectName(QStringLiteral("empleadosListScreen"));
    _caras = new QStackedWidget;

    // A failure, an empty list or a user who may not see it: one centred sentence.
    auto* avisoCara = new QWidget(_caras);
    auto* columnaAviso = new QVBoxLayout(avisoCara);
    columnaAviso->setContentsMargins(24, 24, 24, 24);
    _aviso = new QLabel(avisoCara);
    _aviso->setObjectName(QStringLiteral("empleadosAviso"));
    _aviso->setAlignment(Qt::AlignCenter);
    _aviso->setWordWrap(true);
    _aviso->setFont(AppTheme::font(15));
    columnaAviso->addWidget(_aviso);

    auto* desplazable = new QScrollArea(_caras);
    desplazable->setWidgetResizable(true);
    desplazable->setFrameShape(QFrame::NoFrame);
    auto* contenido = new QWidget;
    auto* columna = new QVBoxLayout(contenido);
    columna->setContentsMargins(16, 16, 16, 88); // room for the floating button
    _filas = new QFrame(contenido);
    _filas->setObjectName(QStringLiteral("empleadosLista"));
    _filas->setProperty("card", true);
    _columnaFilas = new QVBoxLayout(_filas);
    _columnaFilas->setContentsMargins(0, 4, 0, 4);
    _columnaFilas->setSpacing(0);
    columna->addWidget(_filas);
    columna->addStretch();
    desplazable->setWidget(contenido);

    // The order of these two calls fixes the indexes `_mostrar` uses: 0 is the notice and 1 is the
    // list.
    _caras->addWidget(avisoCara);
    _caras->addWidget(desplazable);
    auto* marco = new QWidget;
    auto* fila = new QHBoxLayout(marco);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->addStretch(1);
    _caras->setMaximumWidth(kAncho);
    // The large stretch lets the content fill the window up to `kAncho`; past that width the two
    // side stretches take the surplus and centre it.
    fila->addWidget(_caras, 1000);
    fila->addStretch(1);
    _vista = new VistaDeDatos(marco);

    _comisiones = crearBotonDeBarra(QStringLiteral("percent"), QStringLiteral("Comisiones"), QStringLiteral("comisionesButton"));
    connect(_comisiones, &QToolButton::clicked, this, [this] {
        if (!_esAdministrador()) {
            SnackBar::show(this, kSoloAdministrador);
            return;
        }
        if (Navigator* nav = Navigator::of(this))
            nav->push(new ComisionesScreen(_container));
    });
    // Reading the list again is offered only while a list shows.
    _actualizar = crearBotonDeBarra(QStringLiteral("refresh"), QStringLiteral("Actualizar"), QStringLiteral("actualizarButton"));
    // Hiding the button does not stop the shortcut below, because `click()` also works on a hidden
    // button. `_mostrados` holds a value only while rows are on screen, so this test is what keeps
    // F5 from refreshing during loading or over a notice.
    connect(_actualizar, &QToolButton::clicked, this, [this] {
        if (_esAdministrador() && _mostrados && !_mostrados->first.isEmpty())
            _container.refresh(empleadosListProvider);
    });
    // The shortcut presses the button instead of refreshing by itself, so both go through the same
    // conditions.
    connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, _actualizar, &QToolButton::click);

    _nuevo = crearBotonFlotante(QStringLiteral("Nuevo empleado"), QStringLiteral("nuevoEmpleadoButton"));
    connect(_nuevo, &QPushButton::clicked, this, [this] {
        if (!_esAdministrador()) {
            SnackBar::show(this, kSoloAdministrador);
            return;
        }
        if (Navigator* nav = Navigator::of(this))
            nav->push(new EmpleadoFormScreen(_container));
    });

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(new AppScaffold(container, {.title = QStringLiteral("Empleados"),
                                                .body = _vista,
                                                .section = AppSection::empleados,
                                                .actions = {_comisiones, _actualizar},
                                                .floatingActionButton = _nuevo}));

    // A sign-out or a change of role runs `_mostrar` again, which can take the list away or bring
    // it back without reopening the screen. The direct call after it fills the screen for the
    // first time and must come last, since it touches the buttons, the notice and the view created
    // above.
    _sesion = container.listen(authControllerProvider, this, [this] { _mostrar(); });
    _mostrar();
}

bool EmpleadosListScreen::_esAdministrador() const
{
    // A null user, when nobody is signed in, counts as not being an administrator.
    const UserModel* user = usuarioDe(_container.read(authControllerProvider)->state());
    return user && user->esAdministrador();
}

void EmpleadosListScreen::_mostrar()
{
    // Clearing `_mostrados` does two things: it disables the refresh action, and it makes the next
    // list rebuild its rows even if it equals the one shown before the notice.
    const auto mostrarAviso = [this](const QString& texto) {
        _mostrados.reset();
        _actualizar->hide();
        _vista->mostrarContenido();
        _aviso->setText(texto);
        _caras->setCurrentIndex(0);
    };
    // Without the role the list is not even asked for.
    const bool administrador = _esAdministrador();
    _nuevo->setVisible(administrador);
    _comisiones->setVisible(administrador);
    if (!administrador) {
        // Assigning an empty subscription ends the listening, so list changes stop reaching a user
        // without the role. It also leaves `isActive()` false, which lets the list be listened to
        // again if the role returns.
        _lista = {};
        mostrarAviso(kSoloAdministrador);
        return;
    }
    // `_mostrar` runs many times, so it subscribes only when no subscription is active.
    if (!_lista.isActive())
        _lista = _container.listen(empleadosListProvider, this, [this] { _mostrar(); });
    // The state is kept in a local copy because `lista`, further down, is a reference into it and
    // must stay valid until the rows are built.
    const auto estado = _container.read(empleadosListProvider)->state();
    // The error is tested before the value, so a state carrying both shows the error and not the
    // older rows.
    if (estado.hasError()) {
        mostrarAviso(QStringLiteral("Error: ") + estado.errorMessage());
        return;
    }
    // Neither an error nor a value means that the first reading is still on its way.
    if (!estado.hasValue()) {
        _mostrados.reset();
        _actualizar->hide();
        _vista->mostrarCargando();
        return;
    }
    const QList<EmpleadoModel>& lista = *estado.value;
    if (lista.isEmpty()) {
        mostrarAviso(QStringLiteral("No hay empleados cargados"));
        return;
    }
    _actualizar->show();
    _vista->mostrarContenido();
    _caras->setCurrentIndex(1);
    // The user cannot be null at this point: `_esAdministrador` returned true earlier in this same
    // run and it requires one.
    const UserModel* user = usuarioDe(_container.read(authControllerProvider)->state());
    // The signed-in id is part of the comparison because it decides which row is marked "Vos" and
    // has no menu; the same list under another user needs different rows.
    const std::pair<QList<EmpleadoModel>, QString> ahora{lista, user->id};
    // Returning here keeps the existing row widgets, and with them the keyboard focus and a menu
    // that may be open.
    if (_mostrados == ahora)
        return;
    _mostrados = ahora;
    // `takeAt` only detaches an item from the layout, so the widget and the layout item are
    // deleted separately. Dividers are layout items as well and go the same way.
    while (QLayoutItem* item = _columnaFilas->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QWidget* ultimo = nullptr;
    for (qsizetype i = 0; i < lista.size(); ++i) {
        if (i > 0)
            _columnaFilas->addWidget(crearDivisor(_filas));
        QWidget* fila = _fila(lista.at(i), lista.at(i).id == user->id);
        _columnaFilas->addWidget(fila);
        // One's own row has no such button, so `ultimo` ends as the last row that has one. If the
        // only account is one's own it stays null and the Tab order is left alone.
        if (auto* acciones = fila->findChild<QToolButton*>(QStringLiteral("accionesButton")))
            ultimo = acciones;
    }
    // Rows made on each reading would follow the floating button in the Tab chain; it reads after them.
    if (ultimo)
        QWidget::setTabOrder(ultimo, _nuevo);
}

// Builds the widgets of one row around its own copy of the account. The copy does not need
// updating: when any account in the list changes, `_mostrar` throws the rows away and calls this
// again for each one.
QWidget* EmpleadosListScreen::_fila(const EmpleadoModel& e, bool propia)
{
    auto* fila = new QWidget(_filas);
    fila->setObjectName(QStringLiteral("empleado_") + e.id);
    auto* capa = new QHBoxLayout(fila);
    capa->setContentsMargins(16, 12, 12, 12);
    capa->setSpacing(14);
    capa->addWidget(e.isAdminComercio() ? insigniaRedonda(QStringLiteral("shield"), kIndigo, fila)
                                        : insigniaRedonda(QStringLiteral("person"), kVerde, fila));
    auto* textos = new QVBoxLayout;
    textos->setSpacing(2);
    auto* titulo = new QLabel(e.name, fila);
    titulo->setObjectName(QStringLiteral("titulo"));
    titulo->setFont(AppTheme::font(15, QFont::DemiBold));
    auto* sub = new QLabel(subtitulo(e), fila);
    sub->setObjectName(QStringLiteral("subtitulo"));
    sub->setFont(AppTheme::font(13.5));
    sub->setWordWrap(true);
    sub->setProperty("tono", QStringLiteral("pizarra"));
    textos->addWidget(titulo);
    textos->addWidget(sub);
    capa->addLayout(textos, 1);

    // One's own account cannot be demoted, suspended or given a commission from here.
    if (propia) {
        auto* vos = new QLabel(QStringLiteral("Vos"), fila);
        vos->setObjectName(QStringLiteral("vos"));
        vos->setFont(AppTheme::font(14));
        vos->setStyleSheet(QStringLiteral("color: #6C7A94;"));
        capa->addWidget(vos);
        return fila;
    }
    auto* boton = new QToolButton(fila);
    boton->setObjectName(QStringLiteral("accionesButton"));
    boton->setToolTip(QStringLiteral("Acciones"));
    boton->setAccessibleName(QStringLiteral("Acciones de ") + e.name);
    boton->setAutoRaise(true);
    boton->setIcon(materialIcon(QStringLiteral("more_vert"), 22, AppTheme::of(this).onBackground));
    boton->setIconSize(QSize(22, 22));
    boton->setCursor(Qt::PointingHandCursor);
    // The menu is a child of the button, so it is destroyed with the row when the list is rebuilt.
    auto* menu = new QMenu(boton);
    menu->setObjectName(QStringLiteral("accionesMenu"));
    // The items follow the account as it is when the menu opens.
    connect(menu, &QMenu::aboutToShow, this, [this, menu, e] {
        // The menu is reused, so without clearing it each opening would add the same three items
        // again.
        menu->clear();
        for (const auto& [valor, texto] : acciones(e)) {
            QAction* a = menu->addAction(texto);
            a->setObjectName(valor);
            // `valor` is copied into the lambda because the list returned by `acciones` is gone by
            // the time the user picks an item.
            connect(a, &QAction::triggered, this, [this, e, valor = valor] { _elegir(e, valor); });
        }
    });
    // Opened by hand rather than as the button's own menu, which would draw an arrow beside the dots.
    connect(boton, &QToolButton::clicked, menu, [boton, menu] { menu->popup(boton->mapToGlobal(QPoint(0, boton->height()))); });
    capa->addWidget(boton);
    return fila;
}

// Translates a key from `acciones` into a coroutine and starts it without waiting; an unknown key
// does nothing. The coroutines take the account and the text by value, because these references
// may end long before a dialog or a request does.
void EmpleadosListScreen::_elegir(const EmpleadoModel& e, const QString& accion)
{
    if (accion == QLatin1String("hacer_admin"))
        sinEsperar(_cambiarRole(e, kRolAdministrador), this);
    else if (accion == QLatin1String("hacer_empleado"))
        sinEsperar(_cambiarRole(e, kRolEmpleado), this);
    else if (accion == QLatin1String("suspender"))
        sinEsperar(_cambiarEstado(e, QStringLiteral("suspended")), this);
    else if (accion == QLatin1String("reactivar"))
        sinEsperar(_cambiarEstado(e, QStringLiteral("active")), this);
    else if (accion == QLatin1String("comision"))
        sinEsperar(_editarComision(e), this);
}

// Only the step up to administrator asks for confirmation; going back to employee is sent at once.
QCoro::Task<void> EmpleadosListScreen::_cambiarRole(EmpleadoModel e, QString role)
{
    QPointer<EmpleadosListScreen> self(this);
    // Tested before the dialog so that nobody is asked to confirm something they may not do.
    // `_cambiar` tests it again after the answer.
    if (!_esAdministrador()) {
        SnackBar::show(this, kSoloAdministrador);
        co_return;
    }
    if (role == kRolAdministrador) {
        // The dialog belongs to the window, which may destroy it while it is open; the guarded
        // pointer then turns null, and deleting null does nothing.
        QPointer<ConfirmarAdministradorDialog> dialogo = new ConfirmarAdministradorDialog(e.name, window());
        const int respuesta = co_await mostrarDialogo(dialogo);
        // Deleted before looking at the answer or at `self`, so that an early return does not
        // leave the closed dialog hanging from the window.
        delete dialogo.data();
        if (!self || respuesta != QDialog::Accepted)
            co_return;
    }
    // Captures `this`, which is sound because `_cambiar` calls it before its first wait, while the
    // screen is still known to exist.
    const auto cambio = [this, id = e.id, role]() { return _container.read(empleadosRepositoryProvider)->cambiarRole(id, role); };
    auto tarea = _cambiar(cambio, kPrefijoRol);
    co_await std::move(tarea);
}

// No dialog comes first, so the role check inside `_cambiar` is the only one on this path.
QCoro::Task<void> EmpleadosListScreen::_cambiarEstado(EmpleadoModel e, QString status)
{
    const auto cambio = [this, id = e.id, status]() { return _container.read(empleadosRepositoryProvider)->cambiarEstado(id, status); };
    auto tarea = _cambiar(cambio, kPrefijoActualizar);
    co_await std::move(tarea);
}

QCoro::Task<void> EmpleadosListScreen::_editarComision(EmpleadoModel e)
{
    QPointer<EmpleadosListScreen> self(this);
    if (!_esAdministrador()) {
        SnackBar::show(this, kSoloAdministrador);
        co_return;
    }
    QPointer<ComisionDialog> dialogo = new ComisionDialog(e.comisionPorcentaje, window());
    const int respuesta = co_await mostrarDialogo(dialogo);
    // The text has to be copied out before the dialog is deleted. If the dialog is already gone
    // the text is empty, which would otherwise read as "no commission", so it is used only after
    // the check for `Accepted`.
    const QString texto = dialogo ? dialogo->respuesta() : QString();
    delete dialogo.data();
    if (!self || respuesta != QDialog::Accepted)
        co_return;
    // The dialog closes without validating, so unreadable text is caught here: the message is
    // shown, nothing is sent, and the user has to open the dialog again.
    const std::optional<Comision> comision = leerComision(texto);
    if (!comision) {
        SnackBar::show(this, kComisionInvalida);
        co_return;
    }
    const auto cambio = [this, id = e.id, valor = *comision]() {
        return _container.read(empleadosRepositoryProvider)->cambiarComision(id, valor);
    };
    auto tarea = _cambiar(cambio, kPrefijoActualizar);
    co_await std::move(tarea);
}

// `cambio` builds the request and is called only once the role has been confirmed. Both parameters
// are taken by value so that they live in the coroutine for as long as it waits.
QCoro::Task<void> EmpleadosListScreen::_cambiar(std::function<QCoro::Task<EmpleadoModel>()> cambio, QString prefijo)
{
    QPointer<EmpleadosListScreen> self(this);
    // Asked again: the session may have changed while a dialog was open.
    if (!_esAdministrador()) {
        SnackBar::show(this, kSoloAdministrador);
        co_return;
    }
    // Holding the container apart from `this` lets the list be invalidated even when the screen
    // was closed during the request, so other users of the provider still see the change.
    ProviderContainer& container = _container;
    std::exception_ptr fallo;
    try {
        auto pedido = cambio();
        // The updated account that the request returns is not used: the rows come from the list's
        // next reading. If the request throws, the invalidation is skipped and the rows stay as
        // they were.
        co_await std::move(pedido);
        container.invalidate(empleadosListProvider);
    } catch (...) {
        fallo = std::current_exception();
    }
    // The failure's own text, with its status: these row actions show what went wrong as it is.
    if (fallo && self)
        SnackBar::show(self, prefijo + errorText(fallo));
}
