/*
 * Lists the shop's devices for an administrator and lets each row run one action: close its open
 * register, deactivate it or reactivate it. A single refresh method decides what is seen, and it
 * runs at construction and whenever the session or the device list notifies. Actions are
 * coroutines that check the role, send the request and then invalidate the providers; they don't
 * edit rows, which change when the new list arrives. As the screen can be destroyed while an
 * action waits, each one guards its return with a QPointer.
 */
#include "screens/dispositivos/dispositivos_list_screen.h"

#include "app/snack_bar.h"
#include "controllers/auth_controller.h"
#include "core/formato/formato.h"
#include "core/navigation/app_scaffold.h"
#include "core/navigation/barra_de_titulo.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "core/widgets/accion_ocupada.h"
#include "core/widgets/mostrar_dialogo.h"
#include "core/widgets/vista_de_datos.h"
#include "providers/auth_providers.h"
#include "providers/caja_providers.h"
#include "providers/dispositivos_providers.h"
#include "screens/caja/widgets/cerrar_caja_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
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
const QString kPrefijo = QStringLiteral("No se pudo actualizar: ");

QString nombreDe(const DispositivoModel& d)
{
    return d.nombre.value_or(QStringLiteral("Sin nombre"));
}

// A round badge with a white icon.
QLabel* insigniaRedonda(const QString& icono, QRgb fondo, QWidget* parent)
{
    constexpr int lado = 40;
    const qreal dpr = parent ? parent->devicePixelRatioF() : 1.0;
    // The pixmap is sized in physical pixels but drawn in logical ones: at a ratio of 1.5 it holds
    // 60 by 60 pixels while the circle is still drawn as 40 by 40, so it stays sharp.
    QPixmap pixmap(QSize(lado, lado) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(fondo));
    p.drawEllipse(QRectF(0, 0, lado, lado));
    // An icon of 20 in a circle of 40 leaves (40 - 20) / 2 = 10 on each side.
    p.drawPixmap(10, 10, materialPixmap(icono, 20, Qt::white, dpr));
    // Painting must end before the label takes the pixmap.
    p.end();
    auto* label = new QLabel(parent);
    label->setPixmap(pixmap);
    label->setFixedSize(lado, lado);
    return label;
}

// Asks before closing another device's register: "Cancelar" or "Continuar".
class ConfirmarCierreDialog : public QDialog {
public:
    ConfirmarCierreDialog(const QString& texto, QWidget* parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("confirmarCierreDialog"));
        const QString titulo = QStringLiteral("Cerrar caja de otro equipo");
        setWindowTitle(titulo);
        setFixedWidth(460);
        auto* columna = new QVBoxLayout(this);
        columna->setContentsMargins(24, 20, 24, 16);
        columna->setSpacing(14);
        auto* encabezado = new QLabel(titulo, this);
        encabezado->setFont(AppTheme::font(20, QFont::DemiBold));
        columna->addWidget(encabezado);
        auto* cuerpo = new QLabel(texto, this);
        cuerpo->setObjectName(QStringLiteral("confirmacionTexto"));
        cuerpo->setFont(AppTheme::font(15));
        cuerpo->setWordWrap(true);
        columna->addWidget(cuerpo);
        auto* acciones = new QHBoxLayout;
        acciones->addStretch();
        auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
        cancelar->setObjectName(QStringLiteral("cancelarButton"));
        cancelar->setProperty("variant", QStringLiteral("text"));
        auto* continuar = new QPushButton(QStringLiteral("Continuar"), this);
        continuar->setObjectName(QStringLiteral("continuarButton"));
        continuar->setProperty("variant", QStringLiteral("filled"));
        continuar->setMinimumWidth(120);
        acciones->addWidget(cancelar);
        acciones->addWidget(continuar);
        columna->addLayout(acciones);
        // Closing someone else's register is not the default: Enter cancels.
        cancelar->setDefault(true);
        connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
        connect(continuar, &QPushButton::clicked, this, &QDialog::accept);
    }
};
} // namespace

const QString DispositivosListScreen::kSoloAdministrador =
    QStringLiteral("Solo un administrador puede administrar los dispositivos.");

QString DispositivosListScreen::mensajeDeCierre(const QString& nombre, std::optional<qint64> diferencia)
{
    // A missing difference reads the same as zero: "sin diferencia". Otherwise the word carries
    // the sign and the amount is made positive, so -1250 becomes "faltan " followed by the format
    // of 1250.
    const qint64 d = diferencia.value_or(0);
    const QString texto = d == 0  ? QStringLiteral("sin diferencia")
                          : d < 0 ? QStringLiteral("faltan ") + montoSimple(-d)
                                  : QStringLiteral("sobran ") + montoSimple(d);
    return QStringLiteral("Caja de ") + nombre + QStringLiteral(" cerrada: ") + texto + QStringLiteral(".");
}

QString DispositivosListScreen::textoDeConfirmacion(const QString& nombre, const std::optional<QDateTime>& abiertaAt)
{
    QString texto = QStringLiteral("Vas a cerrar la caja abierta en ") + nombre;
    // Without an opening time the sentence simply ends after the device's name. Date and time come
    // from one local conversion, so they can't disagree around midnight.
    if (abiertaAt) {
        const QDateTime local = abiertaAt->toLocalTime();
        texto += QStringLiteral(" desde el ") + local.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a las ") +
                 local.toString(QStringLiteral("HH:mm"));
    }
    return texto + QStringLiteral(".\n\nUsalo cuando ese equipo ya no está disponible. Si todavía se usa, conviene cerrarla desde ahí.");
}

QString DispositivosListScreen::subtitulo(const DispositivoModel& d)
{
    // Being active and having an open register are independent, so a row can read "Desactivado ·
    // Caja abierta · Última vez: 05/03/2026".
    QStringList partes{d.activo() ? QStringLiteral("Activo") : QStringLiteral("Desactivado")};
    if (d.tieneCajaAbierta)
        partes.append(QStringLiteral("Caja abierta"));
    partes.append(QStringLiteral("Última vez: ") + d.ultimaVezAt.toLocalTime().toString(QStringLiteral("dd/MM/yyyy")));
    return partes.join(QStringLiteral(" · "));
}

DispositivosListScreen::DispositivosListScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container)
{
    setObjectName(QStringLiteral("dispositivosListScreen"));
    _caras = new QStackedWidget;

    // A failure, an empty list or a user who may not see it: one centred sentence.
    auto* avisoCara = new QWidget(_caras);
    auto* columnaAviso = new QVBoxLayout(avisoCara);
    columnaAviso->setContentsMargins(24, 24, 24, 24);
    _aviso = new QLabel(avisoCara);
    _aviso->setObjectName(QStringLiteral("dispositivosAviso"));
    _aviso->setAlignment(Qt::AlignCenter);
    _aviso->setWordWrap(true);
    _aviso->setFont(AppTheme::font(15));
    columnaAviso->addWidget(_aviso);

    auto* desplazable = new QScrollArea(_caras);
    desplazable->setWidgetResizable(true);
    desplazable->setFrameShape(QFrame::NoFrame);
    auto* contenido = new QWidget;
    auto* columna = new QVBoxLayout(contenido);
    columna->setContentsMargins(16, 16, 16, 24);
    _filas = new QFrame(contenido);
    _filas->setObjectName(QStringLiteral("dispositivosLista"));
    _filas->setProperty("card", true);
    _columnaFilas = new QVBoxLayout(_filas);
    _columnaFilas->setContentsMargins(0, 4, 0, 4);
    _columnaFilas->setSpacing(0);
    columna->addWidget(_filas);
    // Takes the spare height, so a short list stays at the top instead of stretching its rows.
    columna->addStretch();
    desplazable->setWidget(contenido);

    // The order matters: the refresh method selects the notice as page 0 and the rows as page 1.
    _caras->addWidget(avisoCara);
    _caras->addWidget(desplazable);
    auto* marco = new QWidget;
    auto* fila = new QHBoxLayout(marco);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->addStretch(1);
    _caras->setMaximumWidth(kAncho);
    // The large factor gives the content nearly all the width until it reaches its maximum of 820;
    // beyond that the two side stretches share the rest. A window 1000 wide leaves about 90 on
    // each side.
    fila->addWidget(_caras, 1000);
    fila->addStretch(1);
    _vista = new VistaDeDatos(marco);

    // Reading the list again is offered only while a list shows.
    _actualizar = crearBotonDeBarra(QStringLiteral("refresh"), QStringLiteral("Actualizar"), QStringLiteral("actualizarButton"));
    connect(_actualizar, &QToolButton::clicked, this, [this] {
        // Hiding a button doesn't stop click() from working, and the shortcut below uses click(),
        // so the conditions are tested here and not left to visibility.
        if (_esAdministrador() && _mostrados && !_mostrados->isEmpty())
            _container.refresh(dispositivosListProvider);
    });
    connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, _actualizar, &QToolButton::click);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(new AppScaffold(container, {.title = QStringLiteral("Dispositivos"), .body = _vista, .actions = {_actualizar}}));

    // Only the session is listened to here; the device list is subscribed to inside the refresh
    // method, once the role is confirmed.
    _sesion = container.listen(authControllerProvider, this, [this] { _mostrar(); });
    _mostrar();
}

bool DispositivosListScreen::_esAdministrador() const
{
    // No signed-in user gives a null pointer, which counts as not being an administrator.
    const UserModel* user = usuarioDe(_container.read(authControllerProvider)->state());
    return user && user->esAdministrador();
}

void DispositivosListScreen::_mostrar()
{
    const auto mostrarAviso = [this](const QString& texto) {
        // Forgetting the shown list forces the rows to be built again when a list returns, and
        // makes the refresh handler do nothing in the meantime.
        _mostrados.reset();
        _actualizar->hide();
        _vista->mostrarContenido();
        _aviso->setText(texto);
        _caras->setCurrentIndex(0);
    };
    // Without the role the list is not even asked for.
    if (!_esAdministrador()) {
        // Dropping the subscription also makes it inactive, so it is taken again if an
        // administrator signs in later.
        _lista = {};
        mostrarAviso(kSoloAdministrador);
        return;
    }
    // This method runs on every notification, so it subscribes only when no subscription is
    // active.
    if (!_lista.isActive())
        _lista = _container.listen(dispositivosListProvider, this, [this] { _mostrar(); });
    const auto estado = _container.read(dispositivosListProvider)->state();
    // Errors are tested before values, so a state that carries both shows the error.
    if (estado.hasError()) {
        mostrarAviso(QStringLiteral("Error: ") + estado.errorMessage());
        return;
    }
    // Neither error nor value means the first answer is still awaited. Passing this point
    // guarantees that the value can be dereferenced below.
    if (!estado.hasValue()) {
        _mostrados.reset();
        _actualizar->hide();
        _vista->mostrarCargando();
        return;
    }
    const QList<DispositivoModel>& lista = *estado.value;
    if (lista.isEmpty()) {
        mostrarAviso(QStringLiteral("Ningún dispositivo abrió caja todavía"));
        return;
    }
    _actualizar->show();
    _vista->mostrarContenido();
    _caras->setCurrentIndex(1);
    // An empty optional never equals a list, so the first list and any list after a notice or a
    // loading state do build rows. The page is switched before this test, so returning early still
    // leaves the list visible.
    if (_mostrados == lista)
        return;
    _mostrados = lista;
    // Taking an item out of a layout hands over the item but does not delete its widget, so both
    // are deleted here. The loop ends when takeAt(0) returns null.
    while (QLayoutItem* item = _columnaFilas->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (qsizetype i = 0; i < lista.size(); ++i) {
        // Dividers go between rows only: three devices give three rows and two dividers.
        if (i > 0)
            _columnaFilas->addWidget(crearDivisor(_filas));
        _columnaFilas->addWidget(_fila(lista.at(i)));
    }
}

QWidget* DispositivosListScreen::_fila(const DispositivoModel& d)
{
    auto* fila = new QWidget(_filas);
    fila->setObjectName(QStringLiteral("dispositivo_") + d.id);
    auto* capa = new QHBoxLayout(fila);
    capa->setContentsMargins(16, 12, 12, 12);
    capa->setSpacing(14);
    // The badge follows the active state alone, while the button further down looks at the
    // register first.
    capa->addWidget(d.activo() ? insigniaRedonda(QStringLiteral("point_of_sale"), 0xFF4F9D6E, fila)
                               : insigniaRedonda(QStringLiteral("power_settings_new"), 0xFF6C7A94, fila));
    auto* textos = new QVBoxLayout;
    textos->setSpacing(2);
    auto* titulo = new QLabel(nombreDe(d), fila);
    titulo->setObjectName(QStringLiteral("titulo"));
    titulo->setFont(AppTheme::font(15, QFont::DemiBold));
    auto* sub = new QLabel(subtitulo(d), fila);
    sub->setObjectName(QStringLiteral("subtitulo"));
    sub->setFont(AppTheme::font(13.5));
    sub->setWordWrap(true);
    sub->setProperty("tono", QStringLiteral("pizarra"));
    textos->addWidget(titulo);
    textos->addWidget(sub);
    capa->addLayout(textos, 1);

    // An open register takes precedence, so a device has to have it closed before "Desactivar" or
    // "Reactivar" is offered, even when it is already deactivated.
    const QString accion = d.tieneCajaAbierta ? QStringLiteral("Cerrar caja")
                           : d.activo()       ? QStringLiteral("Desactivar")
                                              : QStringLiteral("Reactivar");
    auto* boton = new QPushButton(accion, fila);
    boton->setObjectName(QStringLiteral("accionButton"));
    boton->setProperty("variant", QStringLiteral("text"));
    boton->setCursor(Qt::PointingHandCursor);
    capa->addWidget(boton);
    // The device is captured by copy, so the click acts on the state the row was drawn from, and
    // the same test that chose the label picks the action.
    connect(boton, &QPushButton::clicked, this, [this, d] {
        sinEsperar(d.tieneCajaAbierta ? _cerrarCaja(d) : _cambiarEstado(d), this);
    });
    return fila;
}

// The device is taken by value so that it lives in the coroutine, even if a reload deletes the row
// that started it.
QCoro::Task<void> DispositivosListScreen::_cambiarEstado(DispositivoModel d)
{
    QPointer<DispositivosListScreen> self(this);
    if (!_esAdministrador()) {
        SnackBar::show(this, kSoloAdministrador);
        co_return;
    }
    // After the wait this screen may be gone, and reading a member would be invalid. The local
    // reference still lets the list be invalidated, provided the container outlives the request.
    ProviderContainer& container = _container;
    std::exception_ptr fallo;
    try {
        auto repo = container.read(dispositivosRepositoryProvider);
        auto pedido = d.activo() ? repo->desactivar(d.id) : repo->reactivar(d.id);
        co_await std::move(pedido);
        // Reached only when the request succeeded; a failure jumps to the handler and leaves the
        // list as it is.
        container.invalidate(dispositivosListProvider);
    } catch (...) {
        fallo = std::current_exception();
    }
    if (fallo && self)
        SnackBar::show(self, mensajeDeFalla(kPrefijo, fallo));
}

// Runs in fixed steps: role, confirmation, declared amount, role again, request. Stopping at
// either dialog sends nothing.
QCoro::Task<void> DispositivosListScreen::_cerrarCaja(DispositivoModel d)
{
    QPointer<DispositivosListScreen> self(this);
    if (!_esAdministrador()) {
        SnackBar::show(this, kSoloAdministrador);
        co_return;
    }
    // This fallback is worded to fit inside a sentence, as in "la caja abierta en este
    // dispositivo", unlike the "Sin nombre" used as a row title.
    const QString nombre = d.nombre.value_or(QStringLiteral("este dispositivo"));
    // The window owns the dialog and could destroy it during the wait. The QPointer then turns
    // null, and deleting null does nothing, so there is no double delete.
    QPointer<ConfirmarCierreDialog> confirmacion = new ConfirmarCierreDialog(textoDeConfirmacion(nombre, d.abiertaAt), window());
    const int respuesta = co_await mostrarDialogo(confirmacion);
    delete confirmacion.data();
    if (!self || respuesta != QDialog::Accepted)
        co_return;
    QPointer<CerrarCajaDialog> dialogo = new CerrarCajaDialog(d.resumen, window());
    co_await mostrarDialogo(dialogo);
    // The result is read before the dialog is deleted. It is empty when the dialog has vanished or
    // no amount was declared, and either case ends the action.
    const std::optional<qint64> declarado = dialogo ? dialogo->resultado() : std::nullopt;
    delete dialogo.data();
    if (!self || !declarado)
        co_return;
    // Asked again: the session may have changed while the dialogs were open.
    if (!_esAdministrador()) {
        SnackBar::show(this, kSoloAdministrador);
        co_return;
    }
    // Kept for the same reason as in the activation change: the providers are invalidated even if
    // the screen closes during the request.
    ProviderContainer& container = _container;
    std::exception_ptr fallo;
    try {
        auto repo = container.read(dispositivosRepositoryProvider);
        auto pedido = repo->cerrarCaja(d.id, *declarado);
        const CajaModel cerrada = co_await std::move(pedido);
        container.invalidate(dispositivosListProvider);
        // It may have been this very device's register.
        container.invalidate(cajaControllerProvider);
        container.invalidate(cajaHistorialProvider);
        // The message needs the screen, but the invalidations above don't, so only this step
        // depends on it.
        if (self)
            SnackBar::show(self, mensajeDeCierre(nombre, cerrada.diferencia));
    } catch (...) {
        fallo = std::current_exception();
    }
    if (fallo && self)
        SnackBar::show(self, mensajeDeFalla(kPrefijo, fallo));
}
