/*
 * Builds the profile page and runs its actions: the user's name for everybody and, for an
 * administrator, the shop's name and logo, the Mercado Pago link, the way into the ARCA set-up and
 * the fiscal printer's data. The constructor fills the fields from the session's user; later
 * session changes reach only the pictures and the visibility of the shop's cards. Each save
 * gathers its input, describes itself in an Accion and goes through _ejecutar, which holds the
 * busy flag, the role check and the result message. The shop's saves then read the user again.
 * Reading the Mercado Pago state runs outside _ejecutar, where a counter lets only the newest
 * answer through.
 */
#include "screens/perfil/perfil_screen.h"

#include "app/navigator.h"
#include "app/snack_bar.h"
#include "controllers/auth_controller.h"
#include "core/fiscal_printer/fiscal_printer.h"
#include "core/navigation/app_scaffold.h"
#include "core/navigation/barra_de_titulo.h"
#include "core/network/request_error.h"
#include "core/network/validation_errors.h"
#include "core/state/async_value.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/circular_progress.h"
#include "core/widgets/desplegable.h"
#include "core/widgets/primary_button.h"
#include "core/widgets/tono.h"
#include "providers/auth_providers.h"
#include "providers/core_providers.h"
#include "providers/mercado_pago_providers.h"
#include "providers/tenant_providers.h"
#include "screens/home/widgets/user_avatar.h"
#include "screens/perfil/arca_screen.h"

#include <QGuiApplication>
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
constexpr int kAnchoColumna = 480;
// Shared by both pictures. The logo button is sized from it: 36 * 2 + 4 = 76, which leaves 2
// pixels on each side of a 72 pixel picture.
constexpr int kRadioAvatar = 36;
// Used by both name saves. The error's text is appended directly, hence the space at the end.
const QString kPrefijoActualizar = QStringLiteral("No se pudo actualizar: ");

// Null when the session holds no user, so each caller checks it. Callers use the pointer at once
// and do not keep it across a co_await, during which the session may change.
const UserModel* usuarioActual(ProviderContainer& c)
{
    return usuarioDe(c.read(authControllerProvider)->state());
}

// `nombre` becomes the object name through fromLatin1, so it has to stay plain ASCII. With word
// wrap on, a long text grows downwards instead of widening the card.
QLabel* texto(const QString& contenido, const char* nombre, QWidget* parent)
{
    auto* label = new QLabel(contenido, parent);
    label->setObjectName(QString::fromLatin1(nombre));
    label->setWordWrap(true);
    label->setFont(AppTheme::font(14));
    return label;
}

// An outlined button of the dark cards, with an optional icon.
QPushButton* botonDelineado(const QString& etiqueta, const QString& icono, const char* nombre, QWidget* parent)
{
    auto* b = new QPushButton(etiqueta, parent);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setMinimumHeight(44);
    b->setCursor(Qt::PointingHandCursor);
    if (!icono.isEmpty()) {
        b->setIcon(materialIcon(icono, 20, Qt::white));
        b->setIconSize(QSize(20, 20));
    }
    return b;
}

// The small round badge at the logo's lower right: a pencil, or a spinner while a logo is sent.
QWidget* insigniaDeLogo(QWidget* parent, QWidget*& lapiz, QWidget*& progreso)
{
    constexpr int lado = 26;
    auto* insignia = new QWidget(parent);
    insignia->setFixedSize(lado, lado);
    // The badge lies on top of the logo button; without this it would swallow the clicks on that
    // corner.
    insignia->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* capa = new QStackedWidget(insignia);
    capa->setGeometry(0, 0, lado, lado);
    // The pixmap is drawn in device pixels to stay sharp: at a ratio of 2 it holds 52 x 52 pixels.
    // The ratio is set before the painter starts, so the drawing below still counts in units of 26
    // x 26.
    const qreal dpr = parent->devicePixelRatioF();
    QPixmap pixmap(QSize(lado, lado) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(0xFF1B2033), 2));
    p.setBrush(QColor::fromRgba(0xFFFF700F));
    // The 2 pixel pen reaches 1 pixel beyond the ellipse's edge, so the inset of 1 keeps the rim
    // inside the badge.
    p.drawEllipse(QRectF(1, 1, lado - 2, lado - 2));
    // (26 - 14) / 2 = 6 centres the icon.
    p.drawPixmap(6, 6, materialPixmap(QStringLiteral("edit"), 14, Qt::white, dpr));
    p.end();
    auto* imagen = new QLabel(capa);
    imagen->setObjectName(QStringLiteral("logoLapiz"));
    imagen->setPixmap(pixmap);
    // Both out pointers are pages of the same stack. _ponerLogoOcupado finds that stack as the
    // pencil's parent, so the label has to remain a direct page of it.
    lapiz = imagen;
    progreso = new CircularProgress(lado - 4, 2.5, Qt::white, capa);
    progreso->setObjectName(QStringLiteral("logoProgreso"));
    // The first page added is the one a stack shows, so the badge starts with the pencil.
    capa->addWidget(imagen);
    capa->addWidget(progreso);
    return insignia;
}
} // namespace

const QString PerfilScreen::kSoloAdministrador = QStringLiteral("Solo un administrador puede cambiar los datos del comercio.");

// Rethrows the stored exception to get its type back. For a RequestError the message of `campo`
// wins and the general message is the fallback; anything else, a null pointer included, goes to
// errorText. The empty catch is needed so that other exceptions do not leave this method before
// errorText has described them.
QString PerfilScreen::mensajeError(const std::exception_ptr& error, const QString& campo)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const RequestError& e) {
        const ValidationErrors v = ValidationErrors::fromRequestError(e);
        return v.forField(campo).value_or(v.message);
    } catch (...) {
    }
    return errorText(error);
}

// The order matters towards the end: the cards, the stack of Mercado Pago faces and the refresh
// button have to exist before the session listener and the first status read are started, as both
// of those change them.
PerfilScreen::PerfilScreen(ProviderContainer& container, QWidget* parent) : QWidget(parent), _container(container)
{
    setObjectName(QStringLiteral("perfilScreen"));
    // Filled once from the user as the screen opens; a later change of the user does not refill them.
    const UserModel* user = usuarioActual(container);
    // The role last seen. _seguirSesion compares against it to notice somebody becoming an
    // administrator.
    _eraAdministrador = user && user->esAdministrador();

    // Has no parent until `centro` takes it into the page further down.
    auto* columnaWidget = new QWidget;
    auto* columna = new QVBoxLayout(columnaWidget);
    columna->setContentsMargins(0, 24, 0, 32);
    columna->setSpacing(20);

    // "Mi perfil"
    QVBoxLayout* perfil = nullptr;
    columna->addWidget(_tarjeta(QStringLiteral("Mi perfil"), QStringLiteral("tarjetaPerfil"), perfil));
    auto* filaAvatar = new QHBoxLayout;
    _avatarUsuario = new UserAvatar(user ? user->name : QString(), user ? user->avatarUrl : std::nullopt, kRadioAvatar, columnaWidget);
    _avatarUsuario->setObjectName(QStringLiteral("avatarUsuario"));
    filaAvatar->addStretch();
    filaAvatar->addWidget(_avatarUsuario);
    filaAvatar->addStretch();
    perfil->addLayout(filaAvatar);
    // Enter in the field and the button below start the same save; if both come while one is
    // running, the busy flag in _ejecutar drops the second.
    _nombreUsuario = new AppTextField({.label = QStringLiteral("Nombre"),
                                       .onSubmitted = [this](const QString&) { sinEsperar(_guardarNombreUsuario(), this); }});
    _nombreUsuario->setObjectName(QStringLiteral("perfilNombre"));
    _nombreUsuario->setText(user ? user->name : QString());
    perfil->addWidget(_nombreUsuario);
    _email = texto(user ? user->email : QString(), "perfilEmail", columnaWidget);
    aplicarTono(_email, Tono::pizarra);
    // The address cannot be edited here, but it can be selected and copied.
    _email->setTextInteractionFlags(Qt::TextSelectableByMouse);
    perfil->addWidget(_email);
    _guardarUsuario = new PrimaryButton(QStringLiteral("Guardar"), [this] { sinEsperar(_guardarNombreUsuario(), this); });
    _guardarUsuario->setObjectName(QStringLiteral("perfilGuardar"));
    perfil->addWidget(_guardarUsuario);

    // The shop's cards, for an administrator only.
    _tarjetasDelComercio = new QWidget(columnaWidget);
    // One parent for all of the shop's cards, so that a change of role shows or hides them with a
    // single setVisible.
    _tarjetasDelComercio->setObjectName(QStringLiteral("tarjetasDelComercio"));
    auto* comercioColumna = new QVBoxLayout(_tarjetasDelComercio);
    comercioColumna->setContentsMargins(0, 0, 0, 0);
    comercioColumna->setSpacing(20);
    columna->addWidget(_tarjetasDelComercio);

    // "Mi comercio"
    QVBoxLayout* comercio = nullptr;
    comercioColumna->addWidget(_tarjeta(QStringLiteral("Mi comercio"), QStringLiteral("tarjetaComercio"), comercio));
    _logo = new QToolButton(_tarjetasDelComercio);
    _logo->setObjectName(QStringLiteral("logoButton"));
    _logo->setToolTip(QStringLiteral("Cambiar el logo"));
    _logo->setAccessibleName(QStringLiteral("Cambiar el logo"));
    _logo->setCursor(Qt::PointingHandCursor);
    _logo->setAutoRaise(true);
    _logo->setFixedSize(kRadioAvatar * 2 + 4, kRadioAvatar * 2 + 4);
    // 36 + 2 = 38 is half of the button's 76 pixel side, which makes its background a circle.
    _logo->setStyleSheet(QStringLiteral("QToolButton { border-radius: %1px; padding: 0; }").arg(kRadioAvatar + 2));
    _avatarComercio = new UserAvatar(user ? user->nombreComercio.value_or(QString()) : QString(), user ? user->logoUrl : std::nullopt,
                                     kRadioAvatar, _logo);
    _avatarComercio->setObjectName(QStringLiteral("avatarComercio"));
    // The picture covers nearly the whole button, so it has to let the clicks through.
    _avatarComercio->setAttribute(Qt::WA_TransparentForMouseEvents);
    _avatarComercio->move(2, 2);
    QWidget* insignia = insigniaDeLogo(_logo, _logoLapiz, _logoProgreso);
    // 76 - 26 = 50, so the badge sits at (50, 50), flush with the lower right corner.
    insignia->move(_logo->width() - insignia->width(), _logo->height() - insignia->height());
    connect(_logo, &QToolButton::clicked, this, [this] { sinEsperar(_cambiarLogo(), this); });
    auto* filaLogo = new QHBoxLayout;
    filaLogo->addStretch();
    filaLogo->addWidget(_logo);
    filaLogo->addStretch();
    comercio->addLayout(filaLogo);
    _nombreComercio = new AppTextField({.label = QStringLiteral("Nombre del comercio"),
                                        .onSubmitted = [this](const QString&) { sinEsperar(_guardarNombreComercio(), this); }});
    _nombreComercio->setObjectName(QStringLiteral("comercioNombre"));
    _nombreComercio->setText(user ? user->nombreComercio.value_or(QString()) : QString());
    comercio->addWidget(_nombreComercio);
    _guardarComercio = new PrimaryButton(QStringLiteral("Guardar"), [this] { sinEsperar(_guardarNombreComercio(), this); });
    _guardarComercio->setObjectName(QStringLiteral("comercioGuardar"));
    comercio->addWidget(_guardarComercio);

    // "Cobros con tarjeta (Mercado Pago)"
    comercioColumna->addWidget(_tarjetaMercadoPago());

    // "Factura electrónica (ARCA)"
    QVBoxLayout* arca = nullptr;
    comercioColumna->addWidget(_tarjeta(QStringLiteral("Factura electrónica (ARCA)"), QStringLiteral("tarjetaArca"), arca));
    auto* arcaTexto = texto(QStringLiteral("Hacé facturas A, B o C con CAE desde la venta, con tu propio certificado de ARCA. Se "
                                           "imprimen en hoja o ticket, con el QR obligatorio."),
                            "arcaTexto", _tarjetasDelComercio);
    arca->addWidget(arcaTexto);
    auto* configurarArca = botonDelineado(QStringLiteral("Configurar factura electrónica"), QStringLiteral("receipt"),
                                          "configurarArcaButton", _tarjetasDelComercio);
    // Opening the set-up does not pass through _ejecutar, so the role is checked here, at the
    // moment of the click.
    connect(configurarArca, &QPushButton::clicked, this, [this] {
        if (!_esAdministrador()) {
            SnackBar::show(this, kSoloAdministrador);
            return;
        }
        // The screen is created only when there is a navigator to push it on; otherwise the click
        // does nothing.
        if (Navigator* nav = Navigator::of(this))
            nav->push(new ArcaScreen(_container));
    });
    arca->addWidget(configurarArca);

    // "Impresora fiscal"
    QVBoxLayout* impresora = nullptr;
    comercioColumna->addWidget(_tarjeta(QStringLiteral("Impresora fiscal"), QStringLiteral("tarjetaImpresora"), impresora));
    impresora->addWidget(texto(QStringLiteral("Elegí tu equipo de la lista de homologados por ARCA. Todavía no imprime tickets "
                                              "fiscales de verdad — esto solo guarda qué equipo tenés para cuando se agregue "
                                              "soporte."),
                               "impresoraTexto", _tarjetasDelComercio));
    auto* equipoEtiqueta = new QLabel(QStringLiteral("Equipo"), _tarjetasDelComercio);
    equipoEtiqueta->setFont(AppTheme::font(12));
    aplicarTono(equipoEtiqueta, Tono::pizarra);
    _equipo = new Desplegable(_tarjetasDelComercio);
    _equipo->setObjectName(QStringLiteral("impresoraEquipo"));
    _equipo->setAccessibleName(QStringLiteral("Equipo"));
    // Long labels are cut with an ellipsis instead of widening the card.
    _equipo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    _equipo->setMinimumContentsLength(12);
    // The invalid QVariant stands for "no printer": _guardarImpresoraFiscal turns it into an empty
    // brand. This entry has to stay first, because a user without a stored brand gets index 0.
    _equipo->addItem(QStringLiteral("Sin configurar"), QVariant());
    for (const ModeloImpresoraFiscal& m : modelosImpresoraFiscal)
        _equipo->addItem(m.nombre, m.clave);
    const std::optional<QString> marca = user ? user->impresoraFiscalMarca : std::nullopt;
    if (!marca) {
        _equipo->setCurrentIndex(0);
    } else if (const int i = _equipo->findData(*marca); i >= 0) {
        _equipo->setCurrentIndex(i);
    } else {
        // A model this client does not list shows no entry and goes back unchanged.
        _marcaDesconocida = marca;
        // Index -1 is how the save recognises that nothing was chosen: only then does it send
        // _marcaDesconocida. Picking any entry, "Sin configurar" included, replaces the unknown
        // brand.
        _equipo->setCurrentIndex(-1);
        _equipo->setPlaceholderText(*marca);
    }
    auto* equipo = new QVBoxLayout;
    equipo->setSpacing(4);
    equipo->addWidget(equipoEtiqueta);
    equipo->addWidget(_equipo);
    impresora->addLayout(equipo);
    // Shared by the port and baud rate fields. The submitted text is ignored, since the save reads
    // the whole card: brand, port and rate together.
    const auto guardarImpresora = [this](const QString&) { sinEsperar(_guardarImpresoraFiscal(), this); };
    _puerto = new AppTextField({.label = QStringLiteral("Puerto (ej: COM3 o /dev/ttyUSB0)"), .onSubmitted = guardarImpresora});
    _puerto->setObjectName(QStringLiteral("impresoraPuerto"));
    _puerto->setText(user ? user->impresoraFiscalPuerto.value_or(QString()) : QString());
    impresora->addWidget(_puerto);
    _baudRate = new AppTextField({.label = QStringLiteral("Baud rate"), .teclado = TecladoTipo::numero, .onSubmitted = guardarImpresora});
    _baudRate->setObjectName(QStringLiteral("impresoraBaudRate"));
    // 9600 is a real value in the field, not a hint: without a stored rate, the next save sends it
    // even if nobody touched the field.
    _baudRate->setText(user && user->impresoraFiscalBaudRate ? QString::number(*user->impresoraFiscalBaudRate) : QStringLiteral("9600"));
    impresora->addWidget(_baudRate);
    _guardarImpresora = new PrimaryButton(QStringLiteral("Guardar"), [this] { sinEsperar(_guardarImpresoraFiscal(), this); });
    _guardarImpresora->setObjectName(QStringLiteral("impresoraGuardar"));
    impresora->addWidget(_guardarImpresora);

    // Takes up the spare height, so that the cards stay at the top of a tall window.
    columna->addStretch();

    // One centred column, at most 480 wide, on the dark page; the page scrolls.
    auto* pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("perfilPagina"));
    auto* centro = new QHBoxLayout(pagina);
    centro->setContentsMargins(16, 0, 16, 0);
    columnaWidget->setMaximumWidth(kAnchoColumna);
    // The stretch factors 1, 100 and 1 give the column nearly all the width while the window is
    // narrow. Once it reaches its 480 pixel maximum, the two sides share the rest equally, which
    // centres it.
    centro->addStretch(1);
    centro->addWidget(columnaWidget, 100);
    centro->addStretch(1);
    // The dark theme on the page's frame; the scroll area and the page show its background
    // (the scroll area would fill them with the application's light one).
    auto* fondo = new QWidget;
    fondo->setObjectName(QStringLiteral("perfilFondo"));
    AppTheme::dark().applyTo(fondo);
    auto* scroll = new QScrollArea(fondo);
    scroll->setObjectName(QStringLiteral("perfilScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(pagina);
    // Has to follow setWidget, which turns this property on for the widget it receives.
    pagina->setAutoFillBackground(false);
    auto* capaFondo = new QVBoxLayout(fondo);
    capaFondo->setContentsMargins(0, 0, 0, 0);
    capaFondo->addWidget(scroll);

    // The desktop's pull-to-refresh: reads the Mercado Pago link again (only shown with that card).
    _actualizar = crearBotonDeBarra(QStringLiteral("refresh"), QStringLiteral("Actualizar"), QStringLiteral("actualizarButton"));
    connect(_actualizar, &QToolButton::clicked, this, [this] { sinEsperar(_consultarEstadoMercadoPago(), this); });
    // The platform's refresh key (F5 on Windows) goes through the button. click() also works on a
    // hidden button, so for somebody who is not an administrator it is the role check inside the
    // read that stops it.
    connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, _actualizar, &QToolButton::click);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(new AppScaffold(container, {.title = QStringLiteral("Perfil"),
                                                .body = fondo,
                                                .section = AppSection::perfil,
                                                .actions = {_actualizar}}));
    // Focus given to the screen lands in the name field.
    setFocusProxy(_nombreUsuario->lineEdit());

    // Left until the button has been handed to the scaffold, because Qt opens a widget without a
    // parent as a window of its own when it is shown.
    _tarjetasDelComercio->setVisible(_eraAdministrador);
    _actualizar->setVisible(_eraAdministrador);
    _sesion = container.listen(authControllerProvider, this, [this] { _seguirSesion(); });
    // A link finished in the browser shows once the application is in front again.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState estado) {
        // Runs on each return to the front, whatever the reason for leaving. Reads that overlap
        // because of this are sorted out by the counter in _consultarEstadoMercadoPago.
        if (estado == Qt::ApplicationActive)
            sinEsperar(_consultarEstadoMercadoPago(), this);
    });
    if (_eraAdministrador)
        sinEsperar(_consultarEstadoMercadoPago(), this);
}

// Reads the role from the session on each call, unlike _eraAdministrador, which holds the one last
// seen by the listener. Actions use this one, so a role lost while the page is open counts at
// once.
bool PerfilScreen::_esAdministrador() const
{
    const UserModel* user = usuarioActual(_container);
    return user && user->esAdministrador();
}

void PerfilScreen::_seguirSesion()
{
    // Without a user the method returns early and the page stays as it was last drawn,
    // _eraAdministrador included.
    const UserModel* user = usuarioActual(_container);
    if (!user)
        return;
    // The pictures follow the user (a new logo arrives through it); the fields keep what is typed.
    _avatarUsuario->mostrar(user->name, user->avatarUrl);
    _avatarComercio->mostrar(user->nombreComercio.value_or(QString()), user->logoUrl);

    const bool administrador = user->esAdministrador();
    _tarjetasDelComercio->setVisible(administrador);
    _actualizar->setVisible(administrador);
    // Someone who just became an administrator learns the link's state as the cards appear.
    if (administrador && !_eraAdministrador)
        sinEsperar(_consultarEstadoMercadoPago(), this);
    // Set after the comparison above, which needs the previous role; set earlier, the condition
    // could never be true. Somebody who loses the role and gets it back therefore triggers a new
    // read.
    _eraAdministrador = administrador;
}

// Gives back two things: the whole card, which the caller adds to a column and which gets its
// parent there, and through `contenido` the layout inside the framed part, which the caller fills.
// The title stays outside the frame.
QWidget* PerfilScreen::_tarjeta(const QString& titulo, const QString& nombre, QVBoxLayout*& contenido)
{
    auto* tarjeta = new QWidget;
    tarjeta->setObjectName(nombre);
    auto* columna = new QVBoxLayout(tarjeta);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(10);
    auto* encabezado = new QLabel(titulo, tarjeta);
    encabezado->setObjectName(QStringLiteral("tarjetaTitulo"));
    encabezado->setFont(AppTheme::font(17, QFont::Bold));
    encabezado->setStyleSheet(QStringLiteral("color: #FFFFFF;"));
    columna->addWidget(encabezado);
    auto* marco = new QFrame(tarjeta);
    marco->setProperty("card", true);
    contenido = new QVBoxLayout(marco);
    contenido->setContentsMargins(20, 20, 20, 20);
    contenido->setSpacing(14);
    columna->addWidget(marco);
    return tarjeta;
}

// Builds all four faces at once and keeps them in one stack, so changing state only switches the
// page. The buttons and the error label are kept in members because the busy state and the error
// text are set later.
QWidget* PerfilScreen::_tarjetaMercadoPago()
{
    QVBoxLayout* contenido = nullptr;
    QWidget* tarjeta = _tarjeta(QStringLiteral("Cobros con tarjeta (Mercado Pago)"), QStringLiteral("tarjetaMercadoPago"), contenido);
    _mp = new QStackedWidget(tarjeta);
    _mp->setObjectName(QStringLiteral("mpEstado"));

    // Not yet known.
    auto* consultando = new QWidget(_mp);
    consultando->setObjectName(QStringLiteral("mpConsultando"));
    auto* filaConsultando = new QHBoxLayout(consultando);
    filaConsultando->addStretch();
    filaConsultando->addWidget(new CircularProgress(32, 3, Qt::white, consultando));
    filaConsultando->addStretch();

    // Linked.
    auto* conectado = new QWidget(_mp);
    conectado->setObjectName(QStringLiteral("mpConectado"));
    auto* columnaConectado = new QVBoxLayout(conectado);
    columnaConectado->setContentsMargins(0, 0, 0, 0);
    columnaConectado->setSpacing(14);
    auto* filaCheck = new QHBoxLayout;
    filaCheck->setSpacing(12);
    auto* check = new QLabel(conectado);
    check->setPixmap(materialPixmap(QStringLiteral("check_circle"), 28, QColor::fromRgba(0xFF1E9E6F), devicePixelRatioF()));
    check->setAlignment(Qt::AlignTop);
    filaCheck->addWidget(check, 0, Qt::AlignTop);
    filaCheck->addWidget(texto(QStringLiteral("Tu cuenta de Mercado Pago está conectada — ya podés cobrar con un Point desde Nueva Venta."),
                               "mpConectadoTexto", conectado),
                         1);
    columnaConectado->addLayout(filaCheck);
    _mpDesconectar = botonDelineado(QStringLiteral("Desconectar"), {}, "mpDesconectar", conectado);
    connect(_mpDesconectar, &QPushButton::clicked, this, [this] { sinEsperar(_desconectarMercadoPago(), this); });
    columnaConectado->addWidget(_mpDesconectar);

    // Not linked.
    auto* desconectado = new QWidget(_mp);
    desconectado->setObjectName(QStringLiteral("mpDesconectado"));
    auto* columnaDesconectado = new QVBoxLayout(desconectado);
    columnaDesconectado->setContentsMargins(0, 0, 0, 0);
    columnaDesconectado->setSpacing(14);
    columnaDesconectado->addWidget(texto(QStringLiteral("Conectá tu cuenta de Mercado Pago para poder cobrar las ventas con un terminal Point."),
                                         "mpDesconectadoTexto", desconectado));
    _mpConectar = new PrimaryButton(QStringLiteral("Conectar Mercado Pago"), [this] { sinEsperar(_conectarMercadoPago(), this); });
    _mpConectar->setObjectName(QStringLiteral("mpConectar"));
    columnaDesconectado->addWidget(_mpConectar);

    // The state could not be read: saying "not linked" would invite linking twice.
    auto* error = new QWidget(_mp);
    error->setObjectName(QStringLiteral("mpError"));
    auto* columnaError = new QVBoxLayout(error);
    columnaError->setContentsMargins(0, 0, 0, 0);
    columnaError->setSpacing(14);
    _mpError = texto(QString(), "mpErrorTexto", error);
    aplicarTono(_mpError, Tono::rojo);
    columnaError->addWidget(_mpError);
    auto* reintentar = botonDelineado(QStringLiteral("Reintentar"), QStringLiteral("refresh"), "mpReintentar", error);
    connect(reintentar, &QPushButton::clicked, this, [this] { sinEsperar(_consultarEstadoMercadoPago(), this); });
    columnaError->addWidget(reintentar);

    // The order has to match the values of EstadoMp: _mostrarMercadoPago uses the state, cast to
    // int, as the page index.
    for (QWidget* cara : {consultando, conectado, desconectado, error})
        _mp->addWidget(cara);
    contenido->addWidget(_mp);
    return tarjeta;
}

// `error` is the text of the error face; callers give it only together with EstadoMp::error.
void PerfilScreen::_mostrarMercadoPago(EstadoMp estado, const QString& error)
{
    _mpError->setText(error);
    _mp->setCurrentIndex(int(estado));
    // Each face keeps its own height.
    for (int i = 0; i < _mp->count(); ++i)
        _mp->widget(i)->setSizePolicy(QSizePolicy::Preferred, i == int(estado) ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    // A stack takes its size from all of its pages, not just the current one. A vertical policy of
    // Ignored leaves the hidden faces out of that height, and this call makes the surrounding
    // layout ask for it again. Otherwise the card would stay as tall as its tallest face.
    _mp->updateGeometry();
}

// These setters share one signature so that an Accion can carry a pointer to the right one;
// _ejecutar calls it with true before the work and with false after it.
void PerfilScreen::_ponerUsuarioOcupado(bool ocupado) { _guardarUsuario->setBusy(ocupado); }
void PerfilScreen::_ponerComercioOcupado(bool ocupado) { _guardarComercio->setBusy(ocupado); }
void PerfilScreen::_ponerImpresoraOcupada(bool ocupado) { _guardarImpresora->setBusy(ocupado); }

void PerfilScreen::_ponerLogoOcupado(bool ocupado)
{
    _logo->setEnabled(!ocupado);
    _logoLapiz->setVisible(!ocupado);
    _logoProgreso->setVisible(ocupado);
    // The pencil's parent is the stack made in insigniaDeLogo, because adding a page makes it a
    // child of the stack. With another widget in between, the cast would give null.
    qobject_cast<QStackedWidget*>(_logoLapiz->parentWidget())->setCurrentWidget(ocupado ? _logoProgreso : _logoLapiz);
}

// Connecting and disconnecting share one busy flag, so both buttons are blocked while either
// action runs.
void PerfilScreen::_ponerMpOcupado(bool ocupado)
{
    _mpConectar->setBusy(ocupado);
    _mpDesconectar->setEnabled(!ocupado);
}

// Runs one action from the busy check to the message, and returns true only if the work ended
// without an exception; a refused action gives false too. Both parameters are taken by value on
// purpose: a lambda coroutine reads its captures through the closure, so `trabajo` has to live in
// this frame until the awaited task has finished.
QCoro::Task<bool> PerfilScreen::_ejecutar(Accion accion, std::function<QCoro::Task<void>()> trabajo)
{
    // A second start is dropped without a message. There is no suspension between this check and
    // setting the flag, so two starts cannot both pass.
    if (this->*accion.ocupado)
        co_return false;
    // The role is checked when the action runs, not when the cards were shown, as the session may
    // have changed since.
    if (accion.delComercio && !_esAdministrador()) {
        SnackBar::show(this, kSoloAdministrador);
        co_return false;
    }
    // The screen may be destroyed while the work is awaited; this pointer turns null then.
    QPointer<PerfilScreen> self(this);
    this->*accion.ocupado = true;
    (this->*accion.mostrarOcupado)(true);
    std::exception_ptr fallo;
    try {
        auto tarea = trabajo();
        co_await std::move(tarea);
    } catch (...) {
        // Kept instead of being reported here, so that success and failure both pass the `self`
        // check before anything on the screen is touched.
        fallo = std::current_exception();
    }
    // With the screen gone, only locals may be used: there is no message and no flag to reset, but
    // the caller still gets the outcome.
    if (!self)
        co_return !fallo;
    // A failure is always reported. A success is silent when `exito` is empty, as with
    // disconnecting, where the card itself changes.
    if (fallo)
        SnackBar::show(this, accion.prefijo + mensajeError(fallo, accion.campo));
    else if (!accion.exito.isEmpty())
        SnackBar::show(this, accion.exito);
    // Reached after a failure as well, so the same action can be tried again.
    this->*accion.ocupado = false;
    (this->*accion.mostrarOcupado)(false);
    co_return !fallo;
}

// Open to any user, and an empty or blank name ends it without a message. The name is copied
// before the wait, so typing on does not alter what is sent.
QCoro::Task<void> PerfilScreen::_guardarNombreUsuario()
{
    const QString nombre = _nombreUsuario->text().trimmed();
    if (nombre.isEmpty())
        co_return;
    auto auth = _container.read(authControllerProvider);
    // In order: busy flag, indicator, whether only an administrator may run it, success text,
    // failure prefix, and the field whose validation message mensajeError prefers.
    const Accion accion{&PerfilScreen::_ocupadoUsuario, &PerfilScreen::_ponerUsuarioOcupado, false, QStringLiteral("Perfil actualizado"),
                        kPrefijoActualizar, QStringLiteral("name")};
    const std::function<QCoro::Task<void>()> trabajo = [auth, nombre]() { return auth->actualizarPerfil(nombre); };
    auto tarea = _ejecutar(accion, trabajo);
    co_await std::move(tarea);
}

QCoro::Task<void> PerfilScreen::_guardarNombreComercio()
{
    const QString nombre = _nombreComercio->text().trimmed();
    if (nombre.isEmpty())
        co_return;
    auto repo = _container.read(tenantRepositoryProvider);
    auto auth = _container.read(authControllerProvider);
    const Accion accion{&PerfilScreen::_ocupadoComercio, &PerfilScreen::_ponerComercioOcupado, true, QStringLiteral("Comercio actualizado"),
                        kPrefijoActualizar, QStringLiteral("nombre_comercio")};
    // The closure holds the repository and the controller, not the screen, so the work does not
    // depend on the page staying open. The user is read again only after the update has finished,
    // or the old name could come back. An exception from either step ends in the same failure
    // message.
    const std::function<QCoro::Task<void>()> trabajo = [repo, auth, nombre]() -> QCoro::Task<void> {
        auto pedido = repo->actualizarNombre(nombre);
        co_await std::move(pedido);
        auto releer = auth->refrescarUsuario();
        co_await std::move(releer);
    };
    auto tarea = _ejecutar(accion, trabajo);
    co_await std::move(tarea);
}

QCoro::Task<void> PerfilScreen::_cambiarLogo()
{
    // Both checks are repeated by _ejecutar, but they are needed here too: they keep the file
    // dialog from opening when the logo could not be sent anyway. The role may also change while
    // the dialog is open, which the later check covers.
    if (_ocupadoLogo)
        co_return;
    if (!_esAdministrador()) {
        SnackBar::show(this, kSoloAdministrador);
        co_return;
    }
    // Needed twice: for a file that cannot be read, before _ejecutar is involved, and for a failed
    // upload.
    const QString prefijo = QStringLiteral("No se pudo actualizar el logo: ");
    std::optional<ArchivoElegido> archivo;
    try {
        // An exception from here would not be reported by _ejecutar, which has not started yet, so
        // it is caught on the spot.
        archivo = _container.read(dialogoDeArchivosProvider)->abrir(window(), QStringLiteral("Elegí el logo del comercio"),
                                                                   QStringLiteral("png jpg jpeg webp"));
    } catch (...) {
        SnackBar::show(this, prefijo + errorText(std::current_exception()));
        co_return;
    }
    // No file chosen, or a file without content: nothing is sent and nothing is said.
    if (!archivo || archivo->contenido.isEmpty())
        co_return;
    auto repo = _container.read(tenantRepositoryProvider);
    auto auth = _container.read(authControllerProvider);
    const Accion accion{&PerfilScreen::_ocupadoLogo, &PerfilScreen::_ponerLogoOcupado, true, QStringLiteral("Logo actualizado"), prefijo,
                        QStringLiteral("logo")};
    const std::function<QCoro::Task<void>()> trabajo = [repo, auth, archivo = *archivo]() -> QCoro::Task<void> {
        // The new address reaches every screen through the user read again.
        auto pedido = repo->actualizarLogo(archivo.contenido, archivo.nombre);
        co_await std::move(pedido);
        auto releer = auth->refrescarUsuario();
        co_await std::move(releer);
    };
    auto tarea = _ejecutar(accion, trabajo);
    co_await std::move(tarea);
}

// Sends the whole card in one request, with an empty optional for each value that is not set. For
// example "COM3 " with "9600" goes out as port "COM3" and rate 9600.
QCoro::Task<void> PerfilScreen::_guardarImpresoraFiscal()
{
    // Starts from the brand this client does not list, if there is one, and keeps it only while no
    // entry is selected. An entry's key replaces it; the entry without a key clears it.
    std::optional<QString> marca = _marcaDesconocida;
    if (_equipo->currentIndex() >= 0) {
        const QVariant clave = _equipo->currentData();
        marca = clave.isValid() ? std::optional(clave.toString()) : std::nullopt;
    }
    const QString puertoTexto = _puerto->text().trimmed();
    const std::optional<QString> puerto = puertoTexto.isEmpty() ? std::nullopt : std::optional(puertoTexto);
    bool entero = false;
    // `entero` separates a real number from the 0 that a failed conversion returns: an empty text
    // or "abc" is sent as no rate, not as 0.
    const qint64 baud = _baudRate->text().trimmed().toLongLong(&entero);
    const std::optional<qint64> baudRate = entero ? std::optional(baud) : std::nullopt;
    auto repo = _container.read(tenantRepositoryProvider);
    auto auth = _container.read(authControllerProvider);
    // Only the brand's validation message is looked up; errors about the port or the rate show the
    // general message.
    const Accion accion{&PerfilScreen::_ocupadoImpresora, &PerfilScreen::_ponerImpresoraOcupada, true,
                        QStringLiteral("Configuración guardada"), QStringLiteral("No se pudo guardar: "),
                        QStringLiteral("impresora_fiscal_marca")};
    const std::function<QCoro::Task<void>()> trabajo = [repo, auth, marca, puerto, baudRate]() -> QCoro::Task<void> {
        auto pedido = repo->actualizarImpresoraFiscal(marca, puerto, baudRate);
        co_await std::move(pedido);
        auto releer = auth->refrescarUsuario();
        co_await std::move(releer);
    };
    auto tarea = _ejecutar(accion, trabajo);
    co_await std::move(tarea);
}

// Asks for the link's state and shows the matching face. It may be started while an earlier read
// is still waiting, since the start of the page, the return to the front, the refresh button and
// the retry button all lead here.
QCoro::Task<void> PerfilScreen::_consultarEstadoMercadoPago()
{
    // Only an administrator's link is read; nobody else sees the card.
    if (!_esAdministrador())
        co_return;
    QPointer<PerfilScreen> self(this);
    // Numbers this read. If read 1 is still waiting when read 2 starts, _consulta becomes 2, and
    // the answer to 1 is dropped below because 1 != 2, even if it arrives last.
    const int consulta = ++_consulta;
    // Only the error face gives way to the spinner. A known state stays visible while it is read
    // again, so returning to the application does not make the card flicker.
    if (_mp->currentIndex() == int(EstadoMp::error))
        _mostrarMercadoPago(EstadoMp::consultando);
    auto repo = _container.read(mercadoPagoRepositoryProvider);
    std::exception_ptr fallo;
    bool conectado = false;
    try {
        auto pedido = repo->estaConectado();
        conectado = co_await std::move(pedido);
    } catch (...) {
        fallo = std::current_exception();
    }
    // `self` is tested first because _consulta is a member and cannot be read once the screen is
    // gone.
    if (!self || consulta != _consulta)
        co_return;
    if (fallo)
        _mostrarMercadoPago(EstadoMp::error,
                            QStringLiteral("No pudimos consultar tu cuenta de Mercado Pago: ") + mensajeError(fallo, QStringLiteral("mp")));
    else
        _mostrarMercadoPago(conectado ? EstadoMp::conectado : EstadoMp::desconectado);
}

// Leaves the card's face unchanged: abrirConexion ending without an exception says nothing yet
// about whether the account was linked.
QCoro::Task<void> PerfilScreen::_conectarMercadoPago()
{
    auto repo = _container.read(mercadoPagoRepositoryProvider);
    auto navegador = _container.read(urlOpenerProvider);
    // Opens only an https page; the card learns of the link when the application is in front again.
    const Accion accion{&PerfilScreen::_ocupadoMp, &PerfilScreen::_ponerMpOcupado, true,
                        QStringLiteral("Conectá tu cuenta en el navegador y volvé acá."),
                        QStringLiteral("No pudimos iniciar la conexión: "), QStringLiteral("mp")};
    const std::function<QCoro::Task<void>()> trabajo = [repo, navegador]() { return repo->abrirConexion(navegador); };
    auto tarea = _ejecutar(accion, trabajo);
    co_await std::move(tarea);
}

QCoro::Task<void> PerfilScreen::_desconectarMercadoPago()
{
    QPointer<PerfilScreen> self(this);
    auto repo = _container.read(mercadoPagoRepositoryProvider);
    // The success text is empty because the change to the "not linked" face is the answer.
    const Accion accion{&PerfilScreen::_ocupadoMp, &PerfilScreen::_ponerMpOcupado, true, QString(),
                                           QStringLiteral("No se pudo desconectar: "), QStringLiteral("mp")};
    const std::function<QCoro::Task<void>()> trabajo = [repo]() { return repo->desconectar(); };
    auto tarea = _ejecutar(accion, trabajo);
    const bool hecho = co_await std::move(tarea);
    // `hecho` can be true with the screen already destroyed, as _ejecutar returns the outcome
    // either way, so `self` has to be checked as well. After a refusal or a failure the card keeps
    // its face.
    if (self && hecho) {
        ++_consulta; // a status read still on its way is older than this
        _mostrarMercadoPago(EstadoMp::desconectado);
    }
}
