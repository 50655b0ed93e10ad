/*
 * Shows one quote and runs what can be done with it: edit, duplicate, convert into a sale, void,
 * print, share as PDF and send its link. _mostrar does the drawing, at construction and again when
 * the quote or the session changes. The actions work from the id or from _presupuesto, the last
 * quote loaded, and those that change the quote invalidate its provider so that the new data comes
 * back through _mostrar. Because the page can be destroyed while an action waits, each one keeps
 * what it needs in locals and checks a QPointer before using the page again.
 */
#include "screens/presupuestos/presupuesto_detail_screen.h"

#include "app/navigator.h"
#include "app/snack_bar.h"
#include "controllers/auth_controller.h"
#include "core/formato/formato.h"
#include "core/navigation/barra_de_titulo.h"
#include "core/navigation/pagina_propia.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "core/widgets/accion_ocupada.h"
#include "core/widgets/anular_con_motivo.h"
#include "core/widgets/fila_fluida.h"
#include "core/widgets/vista_de_datos.h"
#include "providers/auth_providers.h"
#include "providers/cifras_del_dia.h"
#include "providers/presupuestos_providers.h"
#include "providers/ventas_providers.h"
#include "screens/presupuestos/presupuesto_form_screen.h"
#include "screens/presupuestos/presupuesto_pdf.h"
#include "screens/presupuestos/widgets/estado_presupuesto_chip.h"
#include "screens/ventas/venta_detail_screen.h"
#include "screens/ventas/widgets/convertir_en_venta_dialog.h"
#include "services/documentos/archivo_de_documento.h"
#include "services/url_opener.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Permission keys checked through _permite: the first opens editing, duplicating and converting,
// the second opens voiding.
const QString kVender = QStringLiteral("ingresar_ventas");
const QString kDevolver = QStringLiteral("ingresar_devoluciones");
constexpr int kAncho = 760;

// Labels wrap by default, so a caller that needs a single line turns wrapping off afterwards. The
// colour goes into the style sheet as #rrggbb, which drops any alpha the QRgb carries.
QLabel* texto(const QString& t, QWidget* parent, double tamano = 15, QFont::Weight peso = QFont::Normal,
              QRgb color = AppColors::navy)
{
    auto* l = new QLabel(t, parent);
    l->setFont(AppTheme::font(tamano, peso));
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(color).name()));
    return l;
}

QString enPesos(qint64 centavos)
{
    return pesos(double(centavos) / 100.0);
}

// Title and optional subtitle at the left, an amount at the right.
QWidget* fila(const QString& titulo, const QString& subtitulo, const QString& monto, QWidget* parent, bool total = false)
{
    auto* w = new QWidget(parent);
    // The row's accessible name is its title, since the row itself is a bare widget with no text
    // of its own.
    w->setAccessibleName(titulo);
    auto* capa = new QHBoxLayout(w);
    capa->setContentsMargins(0, 6, 0, 6);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(2);
    auto* t = texto(titulo, w, total ? 20 : 15, total ? QFont::Bold : QFont::DemiBold);
    t->setObjectName(QStringLiteral("titulo"));
    textos->addWidget(t);
    if (!subtitulo.isEmpty()) {
        auto* sub = texto(subtitulo, w, 13.5, QFont::Normal, AppColors::slate);
        sub->setObjectName(QStringLiteral("subtitulo"));
        textos->addWidget(sub);
    }
    capa->addLayout(textos, 1);
    auto* m = texto(monto, w, total ? 20 : 15, total ? QFont::Bold : QFont::DemiBold);
    m->setObjectName(QStringLiteral("monto"));
    // The amount stays on one line, and the texts take the stretch, so a long description wraps
    // instead of breaking the figure.
    m->setWordWrap(false);
    capa->addWidget(m);
    return w;
}

// Gives the look shared by the document buttons. The click is left to the caller, and the name is
// the button's object name.
QPushButton* botonDeDocumento(const QString& icono, const QString& etiqueta, const QString& nombre, QWidget* parent)
{
    auto* b = new QPushButton(etiqueta, parent);
    b->setObjectName(nombre);
    b->setProperty("variant", QStringLiteral("outlined"));
    b->setIcon(materialIcon(icono, 20, QColor::fromRgba(AppColors::indigo)));
    b->setIconSize(QSize(20, 20));
    b->setMinimumHeight(40);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// Icon, colour and sentence are chosen together in avisoDe, so the coloured box and the plain text
// of the static avisoCliente cannot disagree.
struct Aviso {
    QString icono;
    QRgb color;
    QString frase;
};

// What the customer did with the quote, first match wins; none when there is nothing to tell.
std::optional<Aviso> avisoDe(const PresupuestoModel& p)
{
    // An answer can arrive without its date; the sentence then reads "(sin fecha)" instead of
    // dereferencing an empty optional.
    const auto momento = [](const std::optional<QDateTime>& t) {
        return t ? PresupuestoDetailScreen::cuando(*t) : QStringLiteral("(sin fecha)");
    };
    // The customer's answer is tested before the expiry, so an accepted quote past its date still
    // reads as accepted. The invitation to convert is added only while estaVigente holds, the same
    // condition that shows the convert button.
    if (p.aceptado())
        return Aviso{QStringLiteral("check_circle"), AppColors::green,
                     QStringLiteral("El cliente lo aceptó el ") + momento(p.respondidoAt) + QStringLiteral(".") +
                         (p.estaVigente() ? QStringLiteral(" Ya podés convertirlo en venta.") : QString())};
    if (p.rechazado())
        return Aviso{QStringLiteral("cancel"), AppColors::red,
                     QStringLiteral("El cliente lo rechazó el ") + momento(p.respondidoAt) + QStringLiteral(".")};
    // Both conditions are needed: a quote can be past its date and still count as estaVigente. One
    // that is expired but no longer estaVigente falls through to the tests below.
    if (p.estaVigente() && p.vencido)
        return Aviso{QStringLiteral("event_busy"), AppColors::amber,
                     QStringLiteral("Está vencido. Duplicalo para mandarle uno con los precios de hoy.")};
    if (p.vistoAt)
        return Aviso{QStringLiteral("visibility"), AppColors::indigo,
                     QStringLiteral("El cliente lo abrió el ") + momento(p.vistoAt) + QStringLiteral(".")};
    // Reached only when vistoAt is empty, so having a link here means it was created and no
    // opening was recorded.
    if (p.enlace)
        return Aviso{QStringLiteral("schedule_send"), AppColors::slate, QStringLiteral("Enviado: el cliente todavía no lo abrió.")};
    return std::nullopt;
}

// Builds the notice box, or returns null when avisoDe has nothing to tell, so the caller must
// check before adding it to a layout.
QWidget* avisoCliente(const PresupuestoModel& p, QWidget* parent)
{
    const auto aviso = avisoDe(p);
    if (!aviso)
        return nullptr;
    const QColor color = QColor::fromRgba(aviso->color);
    auto* caja = new QFrame(parent);
    caja->setObjectName(QStringLiteral("avisoCliente"));
    // The rule names the object because QLabel is itself a QFrame: a plain QFrame selector would
    // also paint the background and the rounded corners on the labels inside. An alpha of 26 out
    // of 255 is a tint of about 10%.
    caja->setStyleSheet(QStringLiteral("QFrame#avisoCliente { background: rgba(%1, %2, %3, 26); border-radius: 10px; }")
                            .arg(color.red())
                            .arg(color.green())
                            .arg(color.blue()));
    auto* capa = new QHBoxLayout(caja);
    capa->setContentsMargins(14, 10, 14, 10);
    capa->setSpacing(10);
    auto* icono = new QLabel(caja);
    icono->setPixmap(materialIcon(aviso->icono, 22, color).pixmap(22, 22));
    capa->addWidget(icono, 0, Qt::AlignTop);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(4);
    auto* frase = texto(aviso->frase, caja, 14.5, QFont::DemiBold, aviso->color);
    frase->setObjectName(QStringLiteral("avisoFrase"));
    textos->addWidget(frase);
    if (p.respuestaComentario) {
        auto* comentario = texto(QStringLiteral("\u201C") + *p.respuestaComentario + QStringLiteral("\u201D"), caja, 14);
        comentario->setObjectName(QStringLiteral("avisoComentario"));
        QFont f = comentario->font();
        f.setItalic(true);
        comentario->setFont(f);
        textos->addWidget(comentario);
    }
    capa->addLayout(textos, 1);
    return caja;
}
} // namespace

// Builds the file name from the number and, if there is one, the customer, then drops the
// characters that Windows does not allow in names. Number 12 for "Casa A/B" gives "Presupuesto 12
// - Casa AB.pdf". Filtering comes last so that it also covers the customer's text.
QString PresupuestoDetailScreen::archivo(const PresupuestoModel& p)
{
    QString nombre = QStringLiteral("Presupuesto %1").arg(p.numero);
    if (p.clienteNombre)
        nombre += QStringLiteral(" - ") + *p.clienteNombre;
    nombre += QStringLiteral(".pdf");
    static const QString kFuera = QStringLiteral("\\/:*?\"<>|");
    QString limpio;
    for (const QChar c : nombre)
        if (!kFuera.contains(c))
            limpio += c;
    return limpio;
}

// Converts to local time before formatting. The single quotes keep "a las" as literal text;
// without them Qt would read the letter a as an AM/PM marker.
QString PresupuestoDetailScreen::cuando(const QDateTime& momento)
{
    return momento.toLocalTime().toString(QStringLiteral("dd/MM 'a las' HH:mm"));
}

// Gives the notice's sentence without building widgets, or an empty string when there is no
// notice.
QString PresupuestoDetailScreen::avisoCliente(const PresupuestoModel& p)
{
    const auto aviso = avisoDe(p);
    return aviso ? aviso->frase : QString();
}

// Creates the parts that last as long as the page: the buttons, the scroll area and the frame. The
// quote's own contents are left to _mostrar, which rebuilds them on each change.
PresupuestoDetailScreen::PresupuestoDetailScreen(ProviderContainer& container, QString presupuestoId, QWidget* parent)
    : QWidget(parent), _container(container), _id(std::move(presupuestoId))
{
    setObjectName(QStringLiteral("presupuestoDetailScreen"));
    // Created before the buttons because they are bound to it below. The four actions that edit,
    // duplicate, convert or void share this one object, and _editar asks it whether something is
    // running.
    _ocupada = new AccionOcupada(this);

    _contenido = new QWidget;
    _contenido->setMaximumWidth(kAncho);
    _columna = new QVBoxLayout(_contenido);
    _columna->setContentsMargins(16, 16, 16, 24);
    _columna->setSpacing(8);
    _convertir = new QPushButton(QStringLiteral("Convertir en venta"), _contenido);
    _convertir->setObjectName(QStringLiteral("convertirButton"));
    _convertir->setProperty("variant", QStringLiteral("filled"));
    _convertir->setMinimumHeight(48);
    _convertir->setCursor(Qt::PointingHandCursor);
    _anularBoton = new QPushButton(QStringLiteral("Anular"), _contenido);
    _anularBoton->setObjectName(QStringLiteral("anularPresupuestoButton"));
    _anularBoton->setProperty("variant", QStringLiteral("outlined"));
    _anularBoton->setMinimumHeight(48);
    _anularBoton->setCursor(Qt::PointingHandCursor);
    _anularBoton->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border-color: %1; }").arg(QColor::fromRgba(AppColors::red).name()));
    _ocupada->vincular(_convertir);
    _ocupada->vincular(_anularBoton);
    // The spacing and the two large buttons are permanent in this column. _mostrar inserts the
    // quote's details at index 0, above them, so a redraw does not recreate them or their
    // connections.
    _columna->addSpacing(8);
    _columna->addWidget(_convertir);
    _columna->addWidget(_anularBoton);
    _columna->addStretch();
    connect(_convertir, &QPushButton::clicked, this, [this] { sinEsperar(_convertirAVenta(), this); });
    connect(_anularBoton, &QPushButton::clicked, this, [this] { sinEsperar(_anular(), this); });

    _editarBoton = crearBotonDeBarra(QStringLiteral("edit"), QStringLiteral("Editar"), QStringLiteral("editarButton"));
    _duplicarBoton = crearBotonDeBarra(QStringLiteral("content_copy"), QStringLiteral("Duplicar con precios de hoy"),
                                       QStringLiteral("duplicarButton"));
    _ocupada->vincular(_editarBoton);
    _ocupada->vincular(_duplicarBoton);
    connect(_editarBoton, &QToolButton::clicked, this, [this] { _editar(); });
    connect(_duplicarBoton, &QToolButton::clicked, this, [this] { sinEsperar(_duplicar(), this); });

    auto* marco = new QWidget;
    auto* filaMarco = new QHBoxLayout(marco);
    filaMarco->setContentsMargins(0, 0, 0, 0);
    filaMarco->addStretch(1);
    // The factor of 1000 against 1 lets the content take nearly all the width until it reaches
    // kAncho. In a 1000 pixel frame it stops at 760 and the stretches share the other 240, about
    // 120 on each side, which keeps it centred.
    filaMarco->addWidget(_contenido, 1000);
    filaMarco->addStretch(1);
    auto* desplazable = new QScrollArea;
    desplazable->setObjectName(QStringLiteral("presupuestoDetalle"));
    desplazable->setWidgetResizable(true);
    desplazable->setFrameShape(QFrame::NoFrame);
    desplazable->setWidget(marco);
    _vista = new VistaDeDatos(desplazable);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(new PaginaPropia(
        container, {.title = QStringLiteral("Presupuesto"), .body = _vista, .actions = {_editarBoton, _duplicarBoton}}, this));

    // The subscriptions come after all the widgets exist, because _mostrar uses the view, the
    // column and the four buttons. The session is listened to as well, since the user's
    // permissions decide which buttons show.
    _presupuestoSub = container.listen(presupuestoDetailProvider(_id), this, [this] { _mostrar(); });
    _sesionSub = container.listen(authControllerProvider, this, [this] { _mostrar(); });
    // Draws the current state straight away, without waiting for the quote or the session to
    // change.
    _mostrar();
}

// With no signed-in user the answer is false, so the buttons that depend on a permission are
// hidden.
bool PresupuestoDetailScreen::_permite(const QString& permiso) const
{
    const UserModel* user = usuarioDe(_container.read(authControllerProvider)->state());
    return user && user->hasPermission(permiso);
}

// Redraws the page from the provider's state. Button visibility is settled first, for loaded and
// unloaded states alike; the details are rebuilt only when there is a quote to show.
void PresupuestoDetailScreen::_mostrar()
{
    const auto estado = _container.read(presupuestoDetailProvider(_id))->state();
    // The result also guards estado.value: the conditions below test cargado first, so the value
    // is not dereferenced when nothing is loaded.
    const bool cargado = _vista->mostrar(estado);
    const bool vender = _permite(kVender);
    const bool vigente = cargado && estado.value->estaVigente();
    // Each button has its own rule. Editing needs an editable quote, duplicating works on any
    // loaded one, and converting and voiding need estaVigente. Voiding asks for the returns
    // permission, not the sales one, so a user may see one of the two large buttons without the
    // other.
    _editarBoton->setVisible(cargado && estado.value->editable() && vender);
    _duplicarBoton->setVisible(cargado && vender);
    _convertir->setVisible(vigente && vender);
    _anularBoton->setVisible(vigente && _permite(kDevolver));
    if (!cargado)
        return;
    const PresupuestoModel& p = *estado.value;
    // Keeps a copy for the actions, which run later from clicks. On a state that is not loaded the
    // early return above leaves the previous copy in place.
    _presupuesto = p;

    // Deleting the old container takes its child widgets with it and removes it from the column's
    // layout, so the details never appear twice. Nothing else may keep a pointer to a widget
    // inside it across redraws.
    delete _detalle;
    _detalle = new QWidget(_contenido);
    auto* columna = new QVBoxLayout(_detalle);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(8);

    auto* filaTitulo = new QHBoxLayout;
    filaTitulo->setSpacing(12);
    auto* titulo = texto(QStringLiteral("Presupuesto #%1").arg(p.numero), _detalle, 24, QFont::Bold);
    titulo->setObjectName(QStringLiteral("presupuestoTitulo"));
    titulo->setWordWrap(false);
    filaTitulo->addWidget(titulo);
    filaTitulo->addStretch();
    filaTitulo->addWidget(new EstadoPresupuestoChip(p, false, _detalle), 0, Qt::AlignVCenter);
    columna->addLayout(filaTitulo);

    // Either date may be missing. The join puts the separator only between dates that exist, and
    // with neither the label is just empty.
    QStringList fechas;
    if (p.createdAt)
        fechas << p.createdAt->toString(QStringLiteral("dd/MM/yyyy"));
    if (p.validoHasta)
        fechas << (p.vencido ? QStringLiteral("Venció") : QStringLiteral("Válido hasta")) + QStringLiteral(" el ") +
                      p.validoHasta->toString(QStringLiteral("dd/MM/yyyy"));
    auto* fecha = texto(fechas.join(QStringLiteral(" · ")), _detalle, 14, QFont::Normal, AppColors::slate);
    fecha->setObjectName(QStringLiteral("presupuestoFechas"));
    columna->addWidget(fecha);

    // The leading :: is required: inside the class the plain name finds the static member, which
    // takes only the quote and returns text.
    if (QWidget* aviso = ::avisoCliente(p, _detalle))
        columna->addWidget(aviso);
    if (p.clienteNombre) {
        auto* cliente = texto(QStringLiteral("Cliente: ") + *p.clienteNombre, _detalle);
        cliente->setObjectName(QStringLiteral("presupuestoCliente"));
        columna->addWidget(cliente);
    }
    if (p.vendedorNombre)
        columna->addWidget(texto(QStringLiteral("Cargado por: ") + *p.vendedorNombre, _detalle));
    if (p.estaAnulado() && p.motivoAnulacion) {
        auto* motivo = texto(QStringLiteral("Motivo de anulación: ") + *p.motivoAnulacion, _detalle, 15, QFont::Normal, AppColors::red);
        motivo->setObjectName(QStringLiteral("motivoAnulacion"));
        columna->addWidget(motivo);
    }

    // These buttons are rebuilt along with the details because the set depends on the quote.
    // Printing and the PDF are offered in any state, while the two that send the link appear only
    // while estaVigente holds.
    auto* botones = new QWidget(_detalle);
    auto* filaBotones = new FilaFluida(8, 8, botones);
    filaBotones->setContentsMargins(0, 6, 0, 6);
    auto* imprimir = botonDeDocumento(QStringLiteral("print"), QStringLiteral("Imprimir"), QStringLiteral("imprimirButton"), botones);
    connect(imprimir, &QPushButton::clicked, this, [this] { sinEsperar(_imprimir(), this); });
    filaBotones->addWidget(imprimir);
    auto* compartir = botonDeDocumento(QStringLiteral("picture_as_pdf"), QStringLiteral("Compartir PDF"),
                                       QStringLiteral("compartirPdfButton"), botones);
    connect(compartir, &QPushButton::clicked, this, [this] { sinEsperar(_compartirPdf(), this); });
    filaBotones->addWidget(compartir);
    if (p.estaVigente()) {
        auto* whatsapp = botonDeDocumento(QStringLiteral("chat"), QStringLiteral("Enviar por WhatsApp"),
                                          QStringLiteral("whatsappButton"), botones);
        connect(whatsapp, &QPushButton::clicked, this, [this] { sinEsperar(_enviarWhatsApp(), this); });
        filaBotones->addWidget(whatsapp);
        auto* copiar = botonDeDocumento(QStringLiteral("link"), QStringLiteral("Copiar enlace"), QStringLiteral("copiarEnlaceButton"), botones);
        connect(copiar, &QPushButton::clicked, this, [this] { sinEsperar(_copiarEnlace(), this); });
        filaBotones->addWidget(copiar);
    }
    columna->addWidget(botones);

    columna->addWidget(crearDivisor(_detalle));
    auto* encabezado = texto(QStringLiteral("Artículos"), _detalle, 17, QFont::Bold);
    encabezado->setContentsMargins(0, 8, 0, 4);
    columna->addWidget(encabezado);
    // The item list is optional; when it is absent the loop runs over an empty list and the
    // section shows only its heading.
    for (const PresupuestoItemModel& l : p.items.value_or(QList<PresupuestoItemModel>())) {
        // The subtitle shows how the line is made up: a quantity of 3 at 150000 cents gives "3 x"
        // followed by 1500 formatted as pesos. The amount at the right is the line's stored
        // subtotal, not a product worked out here.
        auto* linea = fila(l.articuloDescripcion, QString::number(l.cantidad) + QStringLiteral(" x ") + enPesos(l.precioUnitario),
                           enPesos(l.subtotal), _detalle);
        linea->setObjectName(QStringLiteral("lineaDePresupuesto"));
        columna->addWidget(linea);
    }
    columna->addWidget(crearDivisor(_detalle));
    // Subtotal and discount are shown only when something was taken off; otherwise the subtotal
    // would merely precede the total. A missing discount counts as 0, so inside the block the
    // optional is known to hold a value.
    if (p.descuento.value_or(0) > 0) {
        auto* subtotal = fila(QStringLiteral("Subtotal"), {}, enPesos(p.subtotal.value_or(0)), _detalle);
        subtotal->setObjectName(QStringLiteral("presupuestoSubtotal"));
        columna->addWidget(subtotal);
        auto* descuento = fila(QStringLiteral("Descuento"), {}, QStringLiteral("- ") + enPesos(*p.descuento), _detalle);
        descuento->setObjectName(QStringLiteral("presupuestoDescuento"));
        columna->addWidget(descuento);
    }
    auto* total = fila(QStringLiteral("Total"), {}, enPesos(p.total), _detalle, true);
    total->setObjectName(QStringLiteral("presupuestoTotal"));
    columna->addWidget(total);
    if (p.observaciones) {
        auto* obsTitulo = texto(QStringLiteral("Observaciones"), _detalle, 17, QFont::Bold);
        obsTitulo->setContentsMargins(0, 8, 0, 0);
        columna->addWidget(obsTitulo);
        auto* obs = texto(*p.observaciones, _detalle);
        obs->setObjectName(QStringLiteral("presupuestoObservaciones"));
        columna->addWidget(obs);
    }
    // Index 0 puts the new details back above the permanent buttons, where the deleted ones were.
    _columna->insertWidget(0, _detalle);
}

// Opens the form on the last loaded quote. The conditions are tested again at the click, and
// nothing happens while another action is running, before a quote has loaded or when the page is
// not inside a Navigator.
void PresupuestoDetailScreen::_editar()
{
    if (_ocupada->ocupado() || !_presupuesto || !_presupuesto->editable())
        return;
    Navigator* nav = Navigator::of(this);
    if (!nav)
        return;
    auto* form = new PresupuestoFormScreen(_container, *_presupuesto);
    // Saved or not, the quote is read again once the form is gone.
    ProviderContainer* container = &_container;
    const QString id = _id;
    // The container is the context object and the lambda captures no page, so the refresh still
    // happens if this page is destroyed before the form. The connection is made before the push so
    // that it covers the form's whole stay.
    connect(form, &QObject::destroyed, container, [container, id] { container->invalidate(presupuestoDetailProvider(id)); });
    nav->push(form);
}

// Asks the server for the quote's link, for both copying and WhatsApp. A failure is reported here,
// so callers only have to stop when they get nullopt and must not show a second message.
QCoro::Task<std::optional<EnlacePresupuesto>> PresupuestoDetailScreen::_pedirEnlace()
{
    QPointer<PresupuestoDetailScreen> self(this);
    auto repo = _container.read(presupuestosRepositoryProvider);
    ProviderContainer* container = &_container;
    const QString id = _id;
    try {
        auto pedido = repo->enlace(id);
        EnlacePresupuesto enlace = co_await std::move(pedido);
        // Reading the quote again lets the page pick up what the request changed, such as the link
        // that makes avisoDe say it was sent.
        container->invalidate(presupuestoDetailProvider(id));
        co_return enlace;
    } catch (...) {
        // The page may have been destroyed during the request; the failure is then dropped, as
        // there is nowhere to show it.
        if (self)
            SnackBar::show(self, mensajeDeFalla(QStringLiteral("No se pudo crear el enlace: "), std::current_exception()));
    }
    co_return std::nullopt;
}

QCoro::Task<void> PresupuestoDetailScreen::_copiarEnlace()
{
    QPointer<PresupuestoDetailScreen> self(this);
    auto pedido = _pedirEnlace();
    const auto enlace = co_await std::move(pedido);
    if (!enlace)
        co_return;
    // The clipboard belongs to the application, so the link is copied even if the page has gone
    // meanwhile. Only the message needs the page.
    QApplication::clipboard()->setText(enlace->enlace);
    if (self)
        SnackBar::show(self, kEnlaceCopiado);
}

QCoro::Task<void> PresupuestoDetailScreen::_enviarWhatsApp()
{
    QPointer<PresupuestoDetailScreen> self(this);
    // Read before the wait because _container is a member and cannot be reached once the page is
    // destroyed.
    auto opener = _container.read(urlOpenerProvider);
    auto pedido = _pedirEnlace();
    const auto enlace = co_await std::move(pedido);
    // Unlike copying, this stops when the page is gone: WhatsApp does not open for a user who has
    // already left.
    if (!enlace || !self)
        co_return;
    // The address comes from the server: only a secure web address is handed to the system.
    const QUrl url(enlace->whatsapp);
    if (!UrlOpener::esHttps(url)) {
        SnackBar::show(self, QStringLiteral("El enlace de WhatsApp que mandó el servidor no es una dirección segura (https)."));
        co_return;
    }
    if (!opener->openUrl(url))
        SnackBar::show(self, QStringLiteral("No se pudo abrir WhatsApp."));
}

QCoro::Task<void> PresupuestoDetailScreen::_imprimir()
{
    if (!_presupuesto)
        co_return;
    QPointer<PresupuestoDetailScreen> self(this);
    // Works on a copy because _mostrar can replace _presupuesto while the logo downloads. The
    // sheet and its file name then come from the same quote.
    const PresupuestoModel p = *_presupuesto;
    ProviderContainer& container = _container;
    // The shop's details and its logo are both optional. With no logo the document is still made,
    // and documentoPresupuesto receives an empty optional.
    auto descarga = logoDelComercio(p.comercio ? p.comercio->logoUrl : std::nullopt);
    const std::optional<QByteArray> logo = co_await std::move(descarga);
    if (!self)
        co_return;
    imprimirDocumento(*container.read(impresionDeDocumentosProvider), self, archivo(p),
                      [&] { return documentoPresupuesto(p, logo); });
}

QCoro::Task<void> PresupuestoDetailScreen::_compartirPdf()
{
    if (!_presupuesto)
        co_return;
    QPointer<PresupuestoDetailScreen> self(this);
    const PresupuestoModel p = *_presupuesto;
    ProviderContainer& container = _container;
    auto descarga = logoDelComercio(p.comercio ? p.comercio->logoUrl : std::nullopt);
    std::optional<QByteArray> logo = co_await std::move(descarga);
    auto armado = presupuestoPdf(p, std::move(logo));
    QByteArray bytes = co_await std::move(armado);
    // One check after both waits is enough, since neither the download nor building the PDF uses
    // the page. It is needed before the next call, which takes the page as its parent.
    if (!self)
        co_return;
    auto guardado = compartirArchivo(container, self, QStringLiteral("Guardar presupuesto"), archivo(p), std::move(bytes));
    co_await std::move(guardado);
}

// Creates a copy of the quote on the server and moves to it. The request runs through _ocupada,
// which is given the prefix for a failure message.
QCoro::Task<void> PresupuestoDetailScreen::_duplicar()
{
    if (!_presupuesto)
        co_return;
    QPointer<PresupuestoDetailScreen> self(this);
    auto repo = _container.read(presupuestosRepositoryProvider);
    ProviderContainer* container = &_container;
    const QString id = _id;
    // The action returns nothing, so the new quote comes back through this shared optional.
    // Sharing it keeps it alive for both coroutines, and it stays empty if the action fails or
    // does not run.
    auto copia = std::make_shared<std::optional<PresupuestoModel>>();
    auto accion = [repo, id, copia]() -> QCoro::Task<void> {
        auto pedido = repo->duplicar(id);
        *copia = co_await std::move(pedido);
    };
    auto ejecucion = _ocupada->ejecutar(accion, QStringLiteral("No se pudo duplicar: "));
    co_await std::move(ejecucion);
    if (!*copia)
        co_return;
    // Comes before the page check because the copy already exists: the list has to be refreshed
    // even if the user has left this page.
    container->invalidate(presupuestosListProvider);
    if (!self)
        co_return;
    // The page is replaced only while it is still on top, so a user who opened something else
    // during the wait is not pulled away from it.
    if (Navigator* nav = Navigator::of(this); nav && nav->isOnTop(this)) {
        auto* pagina = new PresupuestoDetailScreen(*container, (*copia)->id);
        nav->replace(pagina);
        // Shown on the new page because this one has just been replaced. From the replace onwards
        // the code uses only locals, not members.
        SnackBar::show(pagina, QStringLiteral("Se creó el presupuesto #%1 con los precios de hoy.").arg((*copia)->numero));
    }
}

// Asks for a reason and voids the quote with it; a false result ends here with nothing refreshed.
// After the wait only the local container and id are used, which is why this action needs no
// QPointer.
QCoro::Task<void> PresupuestoDetailScreen::_anular()
{
    if (!_presupuesto)
        co_return;
    auto repo = _container.read(presupuestosRepositoryProvider);
    ProviderContainer* container = &_container;
    const QString id = _id;
    auto anulacion = anularConMotivo(this, _ocupada, QStringLiteral("Anular presupuesto"), QStringLiteral("anularPresupuestoDialog"),
                                     [repo, id](QString motivo) -> QCoro::Task<void> {
                                         auto pedido = repo->anular(id, motivo);
                                         co_await std::move(pedido);
                                     });
    if (!co_await std::move(anulacion))
        co_return;
    container->invalidate(presupuestoDetailProvider(id));
    container->invalidate(presupuestosListProvider);
}

// Lets the user choose the form of payment, converts the quote and opens the resulting sale.
// Whether the quote has a customer is passed along with the message for sales on account without
// one.
QCoro::Task<void> PresupuestoDetailScreen::_convertirAVenta()
{
    if (!_presupuesto)
        co_return;
    QPointer<PresupuestoDetailScreen> self(this);
    auto repo = _container.read(presupuestosRepositoryProvider);
    ProviderContainer* container = &_container;
    const QString id = _id;
    auto conversion = convertirEnVenta(this, _ocupada, QStringLiteral("convertirPresupuestoDialog"),
                                       _presupuesto->clienteNombre.has_value(), kSinClienteParaCuenta,
                                       [repo, id](QString forma) { return repo->convertirAVenta(id, forma); });
    const std::optional<VentaModel> venta = co_await std::move(conversion);
    // Without a sale nothing is invalidated and the page stays as it was.
    if (!venta)
        co_return;
    // A conversion touches more than the quote: its detail, the list and the day's figures are all
    // refreshed. This happens before the page check, since the sale exists whether or not the page
    // is still open.
    container->invalidate(presupuestoDetailProvider(id));
    container->invalidate(presupuestosListProvider);
    elDiaCambio(*container);
    if (!self)
        co_return;
    // The quote is now a sale: its page takes this one's place, so going back lands on the list.
    if (Navigator* nav = Navigator::of(this); nav && nav->isOnTop(this))
        nav->replace(new VentaDetailScreen(*container, venta->id));
}
