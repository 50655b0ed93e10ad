/*
 * Guides a shop through electronic invoicing in three steps: fiscal data, certificate, then test
 * and activation. The constructor listens to arcaConfiguracionProvider; _mostrar marks the steps
 * from the stored configuration and rebuilds steps 2 and 3, while the form of step 1 is filled
 * once so that typed text survives reloads. Server calls are coroutines run through _hacer; those
 * that change stored data then call _refrescar, and the new state returns through the listener.
 * The screen may be destroyed during a wait, so they go on using it only after a QPointer check or
 * a true result from _hacer.
 */
#include "screens/perfil/arca_screen.h"

#include "app/snack_bar.h"
#include "core/navigation/pagina_propia.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "core/widgets/accion_ocupada.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/circular_progress.h"
#include "core/widgets/desplegable.h"
#include "core/widgets/fila_fluida.h"
#include "core/widgets/foco_que_sigue.h"
#include "core/widgets/mostrar_dialogo.h"
#include "core/widgets/tono.h"
#include "providers/arca_providers.h"
#include "providers/core_providers.h"
#include "screens/ventas/widgets/busqueda_diferida.h"
#include "services/documentos/archivo_de_documento.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QDate>
#include <QFontDatabase>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Shared by the short fields and the labelled drop-downs, so their edges line up across both rows
// of the form.
constexpr int kAnchoCampo = 220;
constexpr int kAnchoMaximo = 760;
// Joined into both lists of steps, so the address shown is changed in one place.
const QString kSitioArca = QStringLiteral("arca.gob.ar");

// Pairs of stored key and visible label: the key goes to the server, the label to the drop-down.
// The order matters, since the first entry is what _cargar shows for a key not listed here.
const QList<std::pair<QString, QString>>& condiciones()
{
    static const QList<std::pair<QString, QString>> l{{QStringLiteral("monotributista"), QStringLiteral("Monotributo")},
                                                      {QStringLiteral("responsable_inscripto"), QStringLiteral("Responsable inscripto")},
                                                      {QStringLiteral("exento"), QStringLiteral("Exento")}};
    return l;
}

// The same pairing with numeric keys. They are qint64 like the value that the drop-down's handler
// reads back with toLongLong and that _cargar looks up with findData.
const QList<std::pair<qint64, QString>>& conceptos()
{
    static const QList<std::pair<qint64, QString>> l{
        {1, QStringLiteral("Productos")}, {2, QStringLiteral("Servicios")}, {3, QStringLiteral("Productos y servicios")}};
    return l;
}

// One string per row of instrucciones, which numbers them by position, so the texts carry no
// numbers. "Paso 1" in the fifth means the first card of the screen, where the point of sale is
// typed, not the first row. The button names quoted are labels set in _certificado and have to
// change with them.
QStringList pasosDeProduccion()
{
    return {QStringLiteral("Tocá \"Generar pedido de certificado\" y guardá el archivo .csr."),
            QStringLiteral("Entrá a ") + kSitioArca +
                QStringLiteral(" con tu clave fiscal (nivel 3) y abrí \"Administración de Certificados Digitales\" (si no aparece, "
                               "adherilo desde \"Administrador de Relaciones de Clave Fiscal\")."),
            QStringLiteral("Agregá un alias (por ejemplo \"brumaris\"), subí el archivo .csr y descargá el certificado (.crt)."),
            QStringLiteral("En \"Administrador de Relaciones de Clave Fiscal\" tocá \"Nueva relación\", buscá ARCA > WebServices > "
                           "\"Facturación Electrónica\", y como representante elegí el certificado (computador fiscal) que creaste."),
            QStringLiteral("En \"Administración de puntos de venta y domicilios\" creá un punto de venta para web services (monotributo: "
                           "\"Factura Electrónica - Monotributo - Web Services\"; inscripto: \"RECE para aplicativo y web services\"). "
                           "Ese número va en el paso 1."),
            QStringLiteral("Volvé acá y tocá \"Cargar certificado\".")};
}

// The counterpart for the test environment. Here the certificate comes back as text to copy, which
// goes into the paste field of CertificadoDialog.
QStringList pasosDePrueba()
{
    return {QStringLiteral("Tocá \"Generar pedido de certificado\" y guardá el archivo .csr (o copiá su texto)."),
            QStringLiteral("Entrá a ") + kSitioArca +
                QStringLiteral(" con tu clave fiscal y adherí el servicio \"WSASS - Autogestión Certificados Homologación\" desde "
                               "\"Administrador de Relaciones de Clave Fiscal\"."),
            QStringLiteral("En WSASS tocá \"Nuevo certificado\", poné un nombre (por ejemplo \"brumaris\") y pegá el texto del pedido. "
                           "Copiá el certificado que te da."),
            QStringLiteral("En WSASS tocá \"Crear autorización a servicio\": elegí ese certificado y el servicio \"wsfe - Facturación "
                           "Electrónica\"."),
            QStringLiteral("Volvé acá y tocá \"Cargar certificado\" para pegarlo. En prueba podés usar cualquier punto de venta, por ejemplo 1.")};
}

QLabel* gris(const QString& texto, int tam, QWidget* parent = nullptr)
{
    auto* l = new QLabel(texto, parent);
    // Long explanations grow downwards instead of widening the form or the dialog around them.
    l->setWordWrap(true);
    l->setFont(AppTheme::font(tam));
    aplicarTono(l, Tono::pizarra);
    return l;
}

// Made without a parent: the layout the caller adds it to gives it one. A button that is never
// added to a layout would have no owner.
QPushButton* boton(const QString& texto, const char* nombre, const QString& icono, bool lleno)
{
    auto* b = new QPushButton(texto);
    b->setObjectName(QString::fromLatin1(nombre));
    // Inside a QDialog push buttons are auto-default unless told otherwise, and Enter in a field
    // could then press one of them.
    b->setAutoDefault(false);
    if (lleno)
        b->setProperty("variant", QStringLiteral("filled"));
    // The icon is drawn in a fixed colour, so it has to follow the variant: white on the filled
    // button, indigo on the plain one.
    if (!icono.isEmpty())
        b->setIcon(materialIcon(icono, 18, lleno ? QColor(Qt::white) : QColor::fromRgba(AppColors::indigo)));
    return b;
}

AppTextField* campo(const QString& label, const char* nombre, const QString& ayuda = {},
                    std::optional<TecladoTipo> teclado = std::nullopt)
{
    // The hint goes under the field: inside it would sit on the floating label.
    auto* c = new AppTextField({.label = label, .teclado = teclado, .ayuda = ayuda});
    c->setObjectName(QString::fromLatin1(nombre));
    return c;
}

// A labelled drop-down of the form.
QWidget* conEtiqueta(const QString& etiqueta, QWidget* control)
{
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    col->addWidget(gris(etiqueta, 12, w));
    // Adding the control makes it a child of w, so the caller places and sizes the returned
    // wrapper, not the drop-down itself.
    col->addWidget(control);
    return w;
}

// "Cómo sacar el certificado ...": an expandable list, open at first.
QWidget* instrucciones(bool produccion)
{
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("arcaInstrucciones"));
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    auto* cabecera = new QToolButton(w);
    cabecera->setObjectName(QStringLiteral("arcaInstruccionesTitulo"));
    cabecera->setText(produccion ? QStringLiteral("Cómo sacar el certificado de producción")
                                 : QStringLiteral("Cómo sacar el certificado de prueba"));
    cabecera->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    cabecera->setFont(AppTheme::font(15, QFont::DemiBold));
    cabecera->setCheckable(true);
    // Set before the toggled signal is connected, so it triggers nothing. The widget is made anew
    // whenever _certificado runs, so the list is open again after each rebuild.
    cabecera->setChecked(true);
    auto* lista = new QWidget(w);
    auto* filas = new QVBoxLayout(lista);
    filas->setContentsMargins(4, 0, 0, 0);
    filas->setSpacing(8);
    const QStringList pasos = produccion ? pasosDeProduccion() : pasosDePrueba();
    for (int i = 0; i < pasos.size(); ++i) {
        auto* fila = new QHBoxLayout;
        auto* numero = new QLabel(QString::number(i + 1) + QStringLiteral("."), lista);
        numero->setFont(AppTheme::font(14, QFont::Bold));
        // A fixed width for the numbers makes the step texts start at the same x.
        numero->setFixedWidth(22);
        numero->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        auto* texto = new QLabel(pasos[i], lista);
        texto->setWordWrap(true);
        texto->setFont(AppTheme::font(14));
        // Lets the user copy the names to look for on the ARCA site.
        texto->setTextInteractionFlags(Qt::TextSelectableByMouse);
        fila->addWidget(numero, 0, Qt::AlignTop);
        fila->addWidget(texto, 1);
        filas->addLayout(fila);
    }
    // Used for the first icon and for later toggles; it captures the header by pointer, so the
    // copy stored in the connection stays small.
    auto icono = [cabecera](bool abierto) {
        cabecera->setIcon(materialIcon(abierto ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), 20,
                                       QColor::fromRgba(AppColors::navy)));
    };
    // The initial state emitted no signal that anyone was connected to, so the first icon is set
    // by hand.
    icono(true);
    QObject::connect(cabecera, &QToolButton::toggled, lista, [lista, icono](bool abierto) {
        lista->setVisible(abierto);
        icono(abierto);
    });
    col->addWidget(cabecera, 0, Qt::AlignLeft);
    col->addWidget(lista);
    return w;
}

// Keeps ASCII digits alone: "20-12345678-9" gives "20123456789". QChar::isDigit would also accept
// digits of other scripts, which the comparison by range leaves out.
QString soloDigitos(const QString& texto)
{
    QString r;
    for (const QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            r.append(c);
    return r;
}

// For optional fields: blank text becomes an empty Json value rather than an empty string, and
// other text is sent trimmed.
Json textoONulo(const QString& texto)
{
    const QString t = texto.trimmed();
    return t.isEmpty() ? Json() : json::of(t);
}
} // namespace

namespace arca {
// Turns a typed day/month/year into ISO form: "5/3/2024" gives "2024-03-05". The year needs four
// digits. Empty text gives nullopt just like an unreadable date, so a caller that treats them
// differently, as _cuerpo does, has to test for empty text itself.
std::optional<QString> aIso(const QString& texto)
{
    static const QRegularExpression forma(QStringLiteral("^([0-9]{1,2})/([0-9]{1,2})/([0-9]{4})$"));
    const auto m = forma.match(texto.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    // The pattern captures day, month, year, while QDate takes year, month, day.
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    // The pattern checks the shape alone: "31/02/2024" matches it and is refused here.
    if (!d.isValid())
        return std::nullopt;
    return d.toString(Qt::ISODate);
}

// The way back for the form: "2024-03-05" gives "05/03/2024". It cuts by position, so a time after
// the tenth character is ignored, and a shorter text gives an empty string. The result can be read
// again by aIso.
QString deIso(const QString& iso)
{
    if (iso.size() < 10)
        return {};
    return iso.mid(8, 2) + QLatin1Char('/') + iso.mid(5, 2) + QLatin1Char('/') + iso.left(4);
}
} // namespace arca

// ---- PasoArca ----------------------------------------------------------------------------------

namespace {
// The round badge of a step: its number on indigo, or a white check on green once the step is
// done.
class Circulo : public QWidget {
public:
    Circulo(int numero, QWidget* parent) : QWidget(parent), _numero(numero) { setFixedSize(28, 28); }
    // Plain data: changing it repaints nothing, so PasoArca::setEstado calls update() afterwards.
    bool hecho = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(hecho ? AppColors::green : AppColors::indigo));
        p.drawEllipse(rect());
        if (hecho) {
            // 16 px of icon with 6 px around it fill the fixed 28 px.
            paintMaterialIcon(p, QRectF(6, 6, 16, 16), QStringLiteral("check"), Qt::white);
        } else {
            p.setPen(Qt::white);
            p.setFont(AppTheme::font(13, QFont::Bold));
            p.drawText(rect(), Qt::AlignCenter, QString::number(_numero));
        }
    }

private:
    int _numero;
};
} // namespace

PasoArca::PasoArca(int numero, const QString& titulo, QWidget* parent) : QFrame(parent), _numero(numero)
{
    setObjectName(QStringLiteral("arcaPaso%1").arg(numero));
    setProperty("card", true);
    _columna = new QVBoxLayout(this);
    _columna->setContentsMargins(20, 18, 20, 18);
    _columna->setSpacing(14);
    auto* cabecera = new QHBoxLayout;
    cabecera->setSpacing(10);
    // setEstado casts _circulo back to Circulo, so nothing else may be stored in it.
    _circulo = new Circulo(numero, this);
    _titulo = new QLabel(titulo, this);
    _titulo->setObjectName(QStringLiteral("arcaPasoTitulo"));
    _titulo->setFont(AppTheme::font(17, QFont::Bold));
    cabecera->addWidget(_circulo);
    cabecera->addWidget(_titulo, 1);
    _columna->addLayout(cabecera);
    // Has to exist before setEstado, which casts graphicsEffect() without testing it. Until that
    // call the effect keeps its own default opacity, so a step needs setEstado before it is first
    // seen.
    setGraphicsEffect(new QGraphicsOpacityEffect(this));
}

// The two flags are independent: done sets the badge, enabled sets the dimming and whether the
// content shows. Both are remembered, since setContenido applies the second to content that
// arrives later.
void PasoArca::setEstado(bool hecho, bool habilitado)
{
    _hecho = hecho;
    _habilitado = habilitado;
    static_cast<Circulo*>(_circulo)->hecho = hecho;
    _circulo->update();
    // A step that cannot be used yet shows its header only, dimmed.
    static_cast<QGraphicsOpacityEffect*>(graphicsEffect())->setOpacity(habilitado ? 1.0 : 0.5);
    // With the effect off, a usable step paints directly instead of through an intermediate image.
    graphicsEffect()->setEnabled(!habilitado);
    // A step may have no content yet, as steps 2 and 3 have while no configuration is stored.
    if (_contenido)
        _contenido->setVisible(habilitado);
}

// Takes ownership of the new content and discards the old one; null leaves the step with its
// header alone.
void PasoArca::setContenido(QWidget* contenido)
{
    // Without this test, passing the current content again would schedule the very widget being
    // shown for deletion.
    if (_contenido == contenido)
        return;
    // The content is built again after every action: the keyboard stays on the control it was on.
    const FocoQueSigue foco(_contenido);
    if (_contenido) {
        _columna->removeWidget(_contenido);
        // Deleted later, not now: the rebuild can be started from a signal of a control inside
        // this very content.
        _contenido->deleteLater();
    }
    _contenido = contenido;
    if (_contenido) {
        _columna->addWidget(_contenido);
        // Content set after setEstado takes the remembered state; content set before it, like the
        // form, is shown or hidden by that later call.
        _contenido->setVisible(_habilitado);
        foco.en(_contenido);
    }
}

// ---- dialogs ------------------------------------------------------------------------------------

namespace {
// Common top of the three dialogs here. It returns the column with the heading already in it, and
// the caller appends the body and then the row of buttons.
QVBoxLayout* marcoDeDialogo(QDialog* d, const QString& titulo)
{
    d->setWindowTitle(titulo);
    auto* columna = new QVBoxLayout(d);
    columna->setContentsMargins(24, 20, 24, 16);
    columna->setSpacing(12);
    auto* t = new QLabel(titulo, d);
    t->setFont(AppTheme::font(20, QFont::DemiBold));
    columna->addWidget(t);
    return columna;
}

// Fixed width keeps the lines of an encoded certificate even, so a missing or cut line stands out.
QFont monoespaciada()
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPixelSize(11);
    return f;
}
} // namespace

// Shows the certificate request and lets the user copy or save it. Both texts are kept as members
// because the buttons use them long after the constructor has returned.
PedidoCertificadoDialog::PedidoCertificadoDialog(ProviderContainer& container, QString csr, QString archivo, QWidget* parent)
    : QDialog(parent), _container(container), _csr(std::move(csr)), _archivo(std::move(archivo))
{
    setObjectName(QStringLiteral("pedidoCertificadoDialog"));
    auto* columna = marcoDeDialogo(this, QStringLiteral("Pedido de certificado listo"));
    auto* contenido = new QWidget(this);
    contenido->setFixedWidth(480);
    auto* col = new QVBoxLayout(contenido);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    col->addWidget(gris(QStringLiteral("Guardalo o copialo para subirlo en ARCA. La clave queda guardada en el servidor, nunca sale de ahí."),
                        14, contenido));
    // Built from the member: the csr parameter has already been moved from.
    auto* texto = new QPlainTextEdit(_csr, contenido);
    texto->setObjectName(QStringLiteral("pedidoTexto"));
    texto->setReadOnly(true);
    texto->setFont(monoespaciada());
    texto->setFixedHeight(140);
    texto->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #F3F4F8; }"));
    col->addWidget(texto);
    columna->addWidget(contenido);

    auto* botones = new QHBoxLayout;
    auto* copiar = boton(QStringLiteral("Copiar texto"), "pedidoCopiar", QStringLiteral("content_copy"), false);
    auto* guardar = boton(QStringLiteral("Guardar archivo"), "pedidoGuardar", QStringLiteral("save"), false);
    auto* listo = boton(QStringLiteral("Listo"), "pedidoListo", {}, true);
    botones->addWidget(copiar);
    botones->addWidget(guardar);
    botones->addStretch();
    botones->addWidget(listo);
    columna->addLayout(botones);
    // Copies from _csr and not from the text box, so a partial selection there makes no
    // difference.
    connect(copiar, &QPushButton::clicked, this, [this] {
        QApplication::clipboard()->setText(_csr);
        SnackBar::show(this, QStringLiteral("Pedido copiado"));
    });
    connect(guardar, &QPushButton::clicked, this, [this] {
        // An exception must not leave a slot, since Qt does not support throwing through its event
        // loop.
        try {
            _container.read(dialogoDeArchivosProvider)
                ->guardar(this, QStringLiteral("Guardar pedido de certificado"), nombreDeArchivoSeguro(_archivo), _csr.toUtf8());
        } catch (const std::exception&) {
            // Not saved: the text is still at hand on the clipboard.
            QApplication::clipboard()->setText(_csr);
        }
    });
    // The caller ignores the result, so closing the dialog in another way has the same effect as
    // this button.
    connect(listo, &QPushButton::clicked, this, &QDialog::accept);
}

// Collects the certificate's text and sends nothing itself: _subirCertificado uploads it after
// acceptance. A chosen file is loaded into the same field that takes pasted text, so texto()
// serves both ways.
CertificadoDialog::CertificadoDialog(ProviderContainer& container, QWidget* parent) : QDialog(parent), _container(container)
{
    setObjectName(QStringLiteral("certificadoDialog"));
    auto* columna = marcoDeDialogo(this, QStringLiteral("Cargar certificado"));
    auto* contenido = new QWidget(this);
    contenido->setFixedWidth(480);
    auto* col = new QVBoxLayout(contenido);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    auto* elegir = boton(QStringLiteral("Elegir archivo .crt"), "certificadoElegir", QStringLiteral("folder_open"), false);
    col->addWidget(elegir);
    col->addWidget(gris(QStringLiteral("O pegá el texto del certificado"), 12, contenido));
    _campo = new QPlainTextEdit(contenido);
    _campo->setObjectName(QStringLiteral("certificadoTexto"));
    _campo->setAccessibleName(QStringLiteral("O pegá el texto del certificado"));
    _campo->setFont(monoespaciada());
    // A certificate has no tabs: Tab goes on to the buttons instead of into the text.
    _campo->setTabChangesFocus(true);
    _campo->setPlaceholderText(QStringLiteral("-----BEGIN CERTIFICATE-----\n...\n-----END CERTIFICATE-----"));
    // Room for 5 to 8 lines plus 24 px for the frame and margins. With a line spacing of 13 px
    // that is 89 to 128 px.
    const int linea = QFontMetrics(_campo->font()).lineSpacing();
    _campo->setMinimumHeight(5 * linea + 24);
    _campo->setMaximumHeight(8 * linea + 24);
    col->addWidget(_campo);
    columna->addWidget(contenido);

    auto* botones = new QHBoxLayout;
    botones->addStretch();
    auto* cancelar = boton(QStringLiteral("Cancelar"), "certificadoCancelar", {}, false);
    cancelar->setProperty("variant", QStringLiteral("text"));
    auto* cargar = boton(QStringLiteral("Cargar"), "certificadoCargar", {}, true);
    botones->addWidget(cancelar);
    botones->addWidget(cargar);
    columna->addLayout(botones);
    connect(elegir, &QPushButton::clicked, this, &CertificadoDialog::_elegirArchivo);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Accepts an empty field too; _subirCertificado then treats it as a cancelled dialog.
    connect(cargar, &QPushButton::clicked, this, &QDialog::accept);
}

// Returned untrimmed and read from the live field, so it has to be called before the dialog is
// deleted.
QString CertificadoDialog::texto() const { return _campo->toPlainText(); }

void CertificadoDialog::showEvent(QShowEvent* event)
{
    // The focus change below is queued with _campo as its context, so it is dropped if the dialog
    // is destroyed first.
    QDialog::showEvent(event);
    // Opens ready to paste; after the window is up, since the platform may move the focus while showing it.
    QTimer::singleShot(0, _campo, [campo = _campo] { campo->setFocus(Qt::OtherFocusReason); });
}

void CertificadoDialog::_elegirArchivo()
{
    try {
        const auto elegido = _container.read(dialogoDeArchivosProvider)->abrir(this, QStringLiteral("Elegir certificado"), QString());
        // When no file was chosen the field keeps what it had; otherwise the file's content
        // replaces it, still editable before it is sent.
        if (elegido)
            _campo->setPlainText(QString::fromUtf8(elegido->contenido));
    } catch (const std::exception& e) {
        SnackBar::show(this, QStringLiteral("No se pudo leer el archivo: ") + QString::fromUtf8(e.what()));
    }
}

// ---- ArcaScreen ---------------------------------------------------------------------------------

ArcaScreen::ArcaScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container), _ocupado(new AccionOcupada(this))
{
    setObjectName(QStringLiteral("arcaScreen"));
    auto* lista = new QWidget;
    auto* col = new QVBoxLayout(lista);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);
    col->addWidget(gris(QStringLiteral("Cada comercio factura con su propio CUIT y su propio certificado de ARCA. Te guiamos en los pasos; "
                                       "el trámite en ARCA lo hacés vos con tu clave fiscal."),
                        14, lista));
    // Order and index matter: _mostrar addresses the steps by position, 0 for the data, 1 for the
    // certificate and 2 for the activation.
    const QStringList titulos{QStringLiteral("Datos fiscales"), QStringLiteral("Certificado de ARCA"), QStringLiteral("Probar y activar")};
    for (int i = 0; i < 3; ++i) {
        _pasos[i] = new PasoArca(i + 1, titulos[i], lista);
        col->addWidget(_pasos[i]);
    }
    col->addStretch();
    // Built once and kept for the life of the screen, unlike the other two contents. It binds its
    // button to _ocupado, which the initialiser list has already created.
    _form = _formulario();
    _pasos[0]->setContenido(_form);

    // Centred, at most 760 wide, scrolling.
    auto* centrado = new QWidget;
    auto* fila = new QHBoxLayout(centrado);
    fila->setContentsMargins(24, 24, 24, 24);
    lista->setMaximumWidth(kAnchoMaximo);
    // The list's stretch of 100 against 1 on each side gives it nearly the full width until
    // kAnchoMaximo stops it; the sides then share the rest. In a 1000 px viewport the margins
    // leave 952, so 96 stay free on each side.
    fila->addStretch(1);
    fila->addWidget(lista, 100);
    fila->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("arcaScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(centrado);

    auto* cargando = new QWidget;
    auto* cc = new QVBoxLayout(cargando);
    cc->addWidget(new CircularProgress(36, 3, QColor::fromRgba(AppColors::indigo), cargando), 0, Qt::AlignCenter);
    auto* error = new QLabel(QStringLiteral("No pudimos cargar la configuración."));
    error->setObjectName(QStringLiteral("arcaError"));
    error->setAlignment(Qt::AlignCenter);
    // Three faces, one visible at a time: loading, error and the steps.
    auto* caras = new QStackedWidget;
    caras->setObjectName(QStringLiteral("arcaCaras"));
    caras->addWidget(cargando);
    caras->addWidget(error);
    caras->addWidget(scroll);

    auto* pagina = new PaginaPropia(container, {.title = QStringLiteral("Factura electrónica (ARCA)"), .body = caras});
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(pagina);

    // Picks the face for the provider's state. Once _cargado is set, a failed or pending reload no
    // longer replaces the steps, so the user does not lose sight of a half-filled form.
    auto mostrar = [this, caras, cargando, error, scroll] {
        const auto estado = _container.read(arcaConfiguracionProvider)->state();
        if (estado.hasError() && !_cargado) {
            caras->setCurrentWidget(error);
        } else if (!estado.hasValue() && !_cargado) {
            caras->setCurrentWidget(cargando);
        } else {
            caras->setCurrentWidget(scroll);
            _mostrar();
        }
    };
    // The listener covers later changes and the direct call draws the present state. Both come
    // after the faces and the steps exist, since _mostrar writes to them.
    _configuracion = _container.listen(arcaConfiguracionProvider, this, mostrar);
    mostrar();
}

// Builds step 1 and fills in the member pointers that _cargar, _cuerpo and _mostrarAmbiente rely
// on. The values come later, from _cargar.
QWidget* ArcaScreen::_formulario()
{
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto* segmentos = new QHBoxLayout;
    segmentos->setSpacing(0);
    // A button group is exclusive by default: checking one segment clears the other, and clicking
    // the checked one leaves it checked.
    auto* grupo = new QButtonGroup(w);
    _prueba = new QPushButton(QStringLiteral("Prueba"), w);
    _prueba->setObjectName(QStringLiteral("arcaAmbientePrueba"));
    _prueba->setIcon(materialIcon(QStringLiteral("science"), 18, QColor::fromRgba(AppColors::indigo)));
    _prueba->setProperty("borde", QStringLiteral("inicio"));
    _produccion = new QPushButton(QStringLiteral("Facturar de verdad"), w);
    _produccion->setObjectName(QStringLiteral("arcaAmbienteProduccion"));
    _produccion->setIcon(materialIcon(QStringLiteral("verified"), 18, QColor::fromRgba(AppColors::indigo)));
    _produccion->setProperty("borde", QStringLiteral("fin"));
    for (QPushButton* b : {_prueba, _produccion}) {
        b->setCheckable(true);
        b->setAutoDefault(false);
        b->setProperty("segmento", true);
        grupo->addButton(b);
        segmentos->addWidget(b, 1);
    }
    // clicked comes from the user and not from setChecked, so _mostrarAmbiente can set the buttons
    // without coming back here. The choice stays in _ambiente until the form is saved.
    connect(_prueba, &QPushButton::clicked, this, [this] {
        _ambiente = QStringLiteral("homologacion");
        _mostrarAmbiente();
    });
    connect(_produccion, &QPushButton::clicked, this, [this] {
        _ambiente = QStringLiteral("produccion");
        _mostrarAmbiente();
    });
    col->addLayout(segmentos);
    col->addSpacing(6);
    _ambienteAyuda = gris(QString(), 13, w);
    _ambienteAyuda->setObjectName(QStringLiteral("arcaAmbienteAyuda"));
    col->addWidget(_ambienteAyuda);
    col->addSpacing(14);

    _cuit = campo(QStringLiteral("CUIT"), "arcaCuit", QStringLiteral("20-12345678-9"), TecladoTipo::numero);
    // Digits and hyphens may be typed, so a number can be pasted in its usual form; soloDigitos
    // drops the hyphens before sending.
    _cuit->lineEdit()->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9-]*")), _cuit));
    _condicionCombo = new Desplegable;
    _condicionCombo->setObjectName(QStringLiteral("arcaCondicionIva"));
    _condicionCombo->setAccessibleName(QStringLiteral("Condición frente al IVA"));
    // The label is what the user sees, the key travels as item data.
    for (const auto& [clave, etiqueta] : condiciones())
        _condicionCombo->addItem(etiqueta, clave);
    // activated is emitted when the user picks an entry, not by setCurrentIndex. A stored key that
    // the list does not know therefore survives in _condicionIva until the user chooses another.
    connect(_condicionCombo, &QComboBox::activated, this, [this](int i) {
        if (i >= 0)
            _condicionIva = _condicionCombo->itemData(i).toString();
    });
    _puntoVenta = campo(QStringLiteral("Punto de venta"), "arcaPuntoVenta", QStringLiteral("El de web services"), TecladoTipo::numero);
    // With digits alone allowed, the conversion in _cuerpo can fail just for an empty field or a
    // number beyond 64 bits.
    _puntoVenta->lineEdit()->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), _puntoVenta));
    _conceptoCombo = new Desplegable;
    _conceptoCombo->setObjectName(QStringLiteral("arcaConcepto"));
    _conceptoCombo->setAccessibleName(QStringLiteral("Qué vendés"));
    for (const auto& [clave, etiqueta] : conceptos())
        _conceptoCombo->addItem(etiqueta, clave);
    // Same arrangement as for the tax condition, with the key read back as a number.
    connect(_conceptoCombo, &QComboBox::activated, this, [this](int i) {
        if (i >= 0)
            _concepto = _conceptoCombo->itemData(i).toLongLong();
    });
    auto* fila1Widget = new QWidget(w);
    auto* fila1 = new FilaFluida(12, 12, fila1Widget);
    // The drop-downs go in wrapped with their label, so the fixed width below applies to the
    // wrapper and matches that of the text fields.
    for (QWidget* c : {static_cast<QWidget*>(_cuit), conEtiqueta(QStringLiteral("Condición frente al IVA"), _condicionCombo),
                       static_cast<QWidget*>(_puntoVenta), conEtiqueta(QStringLiteral("Qué vendés"), _conceptoCombo)}) {
        c->setFixedWidth(kAnchoCampo);
        fila1->addWidget(c);
    }
    col->addWidget(fila1Widget);
    col->addSpacing(12);
    _razonSocial = campo(QStringLiteral("Razón social (como figura en ARCA)"), "arcaRazonSocial");
    col->addWidget(_razonSocial);
    col->addSpacing(12);
    _domicilio = campo(QStringLiteral("Domicilio comercial"), "arcaDomicilio");
    col->addWidget(_domicilio);
    col->addSpacing(12);
    _ingresosBrutos = campo(QStringLiteral("Ingresos Brutos (opcional)"), "arcaIngresosBrutos");
    _inicioActividades = campo(QStringLiteral("Inicio de actividades"), "arcaInicioActividades", QStringLiteral("dd/mm/aaaa"));
    auto* fila2Widget = new QWidget(w);
    auto* fila2 = new FilaFluida(12, 12, fila2Widget);
    for (AppTextField* c : {_ingresosBrutos, _inicioActividades}) {
        c->setFixedWidth(kAnchoCampo);
        fila2->addWidget(c);
    }
    // Typing clears the error that _cuerpo may have left. textEdited ignores text set by code, so
    // filling the form does not pass through here.
    connect(_inicioActividades->lineEdit(), &QLineEdit::textEdited, this, [this] { _inicioActividades->setErrorText({}); });
    col->addWidget(fila2Widget);
    col->addSpacing(14);
    auto* guardar = boton(QStringLiteral("Guardar datos"), "arcaGuardar", {}, true);
    _ocupado->vincular(guardar);
    // The returned task is dropped: a QCoro task starts at once and runs on without its handle.
    // The same holds for the other buttons of the screen.
    connect(guardar, &QPushButton::clicked, this, [this] { _guardar(); });
    col->addWidget(guardar, 0, Qt::AlignLeft);
    // Needs both segments and the help label, so it comes at the end.
    _mostrarAmbiente();
    return w;
}

// Whatever is not "produccion", an empty value included, is shown as the test mode; _ambiente
// itself is left as it is.
void ArcaScreen::_mostrarAmbiente()
{
    const bool prueba = _ambiente != QLatin1String("produccion");
    // In an exclusive group, unchecking the checked button is ignored, and checking the other is
    // what clears it. Making both calls gives the right result for either value.
    _prueba->setChecked(prueba);
    _produccion->setChecked(!prueba);
    _ambienteAyuda->setText(prueba ? QStringLiteral("Modo prueba (homologación de ARCA): las facturas no tienen validez fiscal. Ideal para probar antes.")
                                   : QStringLiteral("Producción: cada factura es real y queda registrada en ARCA."));
}

// Fills the form from the stored configuration, one time. Later readings leave it alone, so
// saving, testing or switching does not overwrite what the user is typing.
void ArcaScreen::_cargar(const std::optional<ArcaConfiguracionModel>& c)
{
    if (_cargado)
        return;
    // Set even when nothing is stored yet: a shop's first save must not refill the form either.
    // The constructor's mostrar lets the first call through only when the provider has a value.
    _cargado = true;
    if (!c)
        return;
    _cuit->setText(c->cuit);
    _razonSocial->setText(c->razonSocial);
    _puntoVenta->setText(QString::number(c->puntoVenta));
    // The optional data are shown as empty fields when absent, and textoONulo turns an empty field
    // back into an absent value on saving.
    _domicilio->setText(c->domicilio.value_or(QString()));
    _ingresosBrutos->setText(c->ingresosBrutos.value_or(QString()));
    _inicioActividades->setText(c->inicioActividades ? arca::deIso(*c->inicioActividades) : QString());
    _condicionIva = c->condicionIva;
    _concepto = c->concepto;
    _ambiente = c->ambiente;
    // A stored key the lists do not know stays chosen; the drop-down then shows the first entry.
    _condicionCombo->setCurrentIndex(std::max(0, _condicionCombo->findData(_condicionIva)));
    _conceptoCombo->setCurrentIndex(std::max(0, _conceptoCombo->findData(_concepto)));
    // The segments do not follow _ambiente by themselves.
    _mostrarAmbiente();
}

// Brings the three steps in line with the provider. It runs on the provider's changes and also
// directly from _probar, whose message is kept in this screen.
void ArcaScreen::_mostrar()
{
    const auto estado = _container.read(arcaConfiguracionProvider)->state();
    // Two levels of optional: the outer one says whether the provider has an answer, the inner one
    // whether the shop has a configuration stored. Either one missing leaves c empty.
    const std::optional<ArcaConfiguracionModel> c = estado.hasValue() ? *estado.value : std::nullopt;
    _cargar(c);
    // Each step opens once the one before it is done. With data stored but no certificate, step 1
    // is done, step 2 is open and step 3 shows a dimmed header.
    _pasos[0]->setEstado(c.has_value(), true);
    _pasos[1]->setEstado(c && c->tieneCertificado, c.has_value());
    _pasos[2]->setEstado(c && c->activo, c && c->tieneCertificado);
    // Rebuilt from c on each call, so their widgets never need updating one by one. Step 3 is
    // built even while it is closed; setEstado has already decided that it stays hidden.
    _pasos[1]->setContenido(c ? _certificado(*c) : nullptr);
    _pasos[2]->setContenido(c ? _activar(*c) : nullptr);
}

// Content of step 2. It is made from the stored configuration and replaced at the next _mostrar,
// so its handlers copy what they need instead of keeping c.
QWidget* ArcaScreen::_certificado(const ArcaConfiguracionModel& c)
{
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    if (c.tieneCertificado) {
        QString texto = QStringLiteral("Certificado cargado");
        if (c.certificadoVence) {
            // The date is taken in local time, which can differ from the date in UTC: 02:00 UTC on
            // the 10th is still the 9th at UTC-3. Day and month are written without leading zeros.
            const QDate d = c.certificadoVence->toLocalTime().date();
            texto += QStringLiteral(", vence el %1/%2/%3").arg(d.day()).arg(d.month()).arg(d.year());
        }
        auto* l = new QLabel(texto + QStringLiteral("."), w);
        l->setObjectName(QStringLiteral("arcaCertificadoCargado"));
        l->setFont(AppTheme::font(14, QFont::DemiBold));
        aplicarTono(l, Tono::verde);
        col->addWidget(l);
    }
    col->addSpacing(8);
    // Follows the stored environment, not the segment selected in the form, so the steps change
    // after the data are saved.
    col->addWidget(instrucciones(c.ambiente == QLatin1String("produccion")));
    col->addSpacing(12);
    auto* filaWidget = new QWidget(w);
    auto* fila = new FilaFluida(8, 8, filaWidget);
    auto* generar = boton(c.tieneClave ? QStringLiteral("Generar otro pedido") : QStringLiteral("Generar pedido de certificado"),
                          "arcaGenerarPedido", QStringLiteral("vpn_key"), false);
    auto* cargar = boton(QStringLiteral("Cargar certificado"), "arcaCargarCertificado", QStringLiteral("upload"), true);
    _ocupado->vincular(generar);
    // A certificate answers a request, so uploading waits until the server holds a key. Until then
    // the button is disabled and not bound to _ocupado, which therefore has no say over it.
    if (c.tieneClave)
        _ocupado->vincular(cargar);
    else
        cargar->setEnabled(false);
    // Copied for the lambda, because c belongs to the caller and is gone when the click comes.
    const bool tieneCertificado = c.tieneCertificado;
    connect(generar, &QPushButton::clicked, this, [this, tieneCertificado] { _generarPedido(tieneCertificado); });
    connect(cargar, &QPushButton::clicked, this, [this] { _subirCertificado(); });
    fila->addWidget(generar);
    fila->addWidget(cargar);
    col->addWidget(filaWidget);
    return w;
}

// Content of step 3: the connection test, its last answer and the switch. The test does not gate
// the switch; both are available once a certificate is stored.
QWidget* ArcaScreen::_activar(const ArcaConfiguracionModel& c)
{
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* probar = boton(QStringLiteral("Probar conexión con ARCA"), "arcaProbar", QStringLiteral("cell_tower"), false);
    _ocupado->vincular(probar);
    connect(probar, &QPushButton::clicked, this, [this] { _probar(); });
    col->addWidget(probar, 0, Qt::AlignLeft);
    // The answer lives in members of the screen because this widget is thrown away at each
    // rebuild; a label alone would lose it.
    if (_mensajePrueba) {
        col->addSpacing(8);
        auto* m = new QLabel(*_mensajePrueba, w);
        m->setObjectName(QStringLiteral("arcaMensajePrueba"));
        m->setWordWrap(true);
        aplicarTono(m, _pruebaOk ? Tono::verde : Tono::rojo);
        col->addWidget(m);
    }
    col->addSpacing(8);
    auto* fila = new QHBoxLayout;
    auto* textos = new QVBoxLayout;
    textos->setSpacing(2);
    auto* titulo = new QLabel(QStringLiteral("Factura electrónica activada"), w);
    titulo->setFont(AppTheme::font(15, QFont::DemiBold));
    // Three wordings: inactive, active for real, and active in test mode, which adds "(de prueba)"
    // before the full stop.
    const QString subtitulo = c.activo ? QStringLiteral("Al cobrar aparece la opción de hacer factura") +
                                             (c.ambiente == QLatin1String("produccion") ? QString() : QStringLiteral(" (de prueba)")) +
                                             QStringLiteral(".")
                                       : QStringLiteral("Activala cuando la prueba de conexión dé bien.");
    auto* sub = gris(subtitulo, 13, w);
    sub->setObjectName(QStringLiteral("arcaActivoSubtitulo"));
    textos->addWidget(titulo);
    textos->addWidget(sub);
    auto* interruptor = new QCheckBox(w);
    interruptor->setObjectName(QStringLiteral("arcaActivo"));
    interruptor->setAccessibleName(QStringLiteral("Factura electrónica activada"));
    interruptor->setChecked(c.activo);
    _ocupado->vincular(interruptor);
    const bool guardado = c.activo;
    // Qt has already flipped the box when clicked arrives, so activo is the state the user asked
    // for. Putting the old one back with setChecked does not emit clicked, so this does not run
    // twice. If the call fails the switch is already right; if it succeeds the rebuild shows the
    // new state.
    connect(interruptor, &QCheckBox::clicked, this, [this, interruptor, guardado](bool activo) {
        // The switch shows the stored state until the server has answered.
        interruptor->setChecked(guardado);
        _activarFacturacion(activo);
    });
    fila->addLayout(textos, 1);
    fila->addWidget(interruptor, 0, Qt::AlignVCenter);
    col->addLayout(fila);
    return w;
}

// Turns the form into the request body, or gives nullopt after marking the date field, in which
// case nothing must be sent.
std::optional<Json> ArcaScreen::_cuerpo()
{
    const QString inicio = _inicioActividades->text().trimmed();
    // Three outcomes: a readable date goes out in ISO form, an empty field as no date, and
    // anything else stops the save below.
    const std::optional<QString> iso = arca::aIso(inicio);
    // An unreadable date is not sent as "no date": that would erase the stored one.
    if (!inicio.isEmpty() && !iso) {
        _inicioActividades->setErrorText(QStringLiteral("Escribí una fecha válida como dd/mm/aaaa."));
        return std::nullopt;
    }
    // Removes the mark of an earlier failed attempt.
    _inicioActividades->setErrorText({});
    bool ok = false;
    const qint64 punto = _puntoVenta->text().trimmed().toLongLong(&ok);
    // The body has no "activo" entry: the switch is sent by _activarFacturacion alone.
    Json body = Json::object();
    body["cuit"] = json::of(soloDigitos(_cuit->text()));
    body["razon_social"] = json::of(_razonSocial->text().trimmed());
    body["condicion_iva"] = json::of(_condicionIva);
    // An empty field, or a number too large to convert, is sent as 0.
    body["punto_venta"] = ok ? punto : 0;
    body["concepto"] = _concepto;
    body["ambiente"] = json::of(_ambiente);
    body["domicilio"] = textoONulo(_domicilio->text());
    body["ingresos_brutos"] = textoONulo(_ingresosBrutos->text());
    body["inicio_actividades"] = iso ? json::of(*iso) : Json();
    return body;
}

// Runs a server action through _ocupado and tells whether it finished. A true result also means
// that the screen still exists, so callers may use its members after it without a check of their
// own. An empty exito shows no message, for actions that present their own result.
QCoro::Task<bool> ArcaScreen::_hacer(std::function<QCoro::Task<void>()> accion, QString exito)
{
    QPointer<ArcaScreen> self(this);
    bool bien = false;
    // bien turns true only if accion runs to its end; an exception on the way skips the
    // assignment. It is captured by reference, which holds because this coroutine's frame waits
    // for the wrapper below.
    auto envuelta = [accion, &bien]() -> QCoro::Task<void> {
        auto tarea = accion();
        co_await std::move(tarea);
        bien = true;
    };
    auto ejecucion = _ocupado->ejecutar(envuelta, QString());
    co_await std::move(ejecucion);
    // The screen may have been closed during the wait, so it is tested before anything is shown on
    // it.
    if (bien && self && !exito.isEmpty())
        SnackBar::show(self, exito);
    co_return bien && self;
}

// Makes both readings stale after a change on the server. The configuration comes back through the
// constructor's listener and redraws the steps; this screen does not listen to the other one.
void ArcaScreen::_refrescar()
{
    _container.invalidate(arcaConfiguracionProvider);
    _container.invalidate(arcaEstadoProvider);
}

// Sends the form. The fields are read before the first wait, so edits made while the request is
// running are not part of it.
QCoro::Task<void> ArcaScreen::_guardar()
{
    const std::optional<Json> body = _cuerpo();
    if (!body)
        co_return;
    auto repo = _container.read(arcaRepositoryProvider);
    const Json datos = *body;
    // The lambda holds copies of repo and datos and nothing of the screen, so the request does not
    // depend on the screen staying open.
    auto hecho = _hacer([repo, datos]() -> QCoro::Task<void> {
        auto t = repo->guardar(datos);
        co_await std::move(t);
    }, QStringLiteral("Datos guardados"));
    const bool bien = co_await std::move(hecho);
    // After a failure nothing is read again and the form keeps its text for another try.
    if (bien)
        _refrescar();
}

QCoro::Task<void> ArcaScreen::_activarFacturacion(bool activo)
{
    // Only the switch changes: the stored data go back as they are, whatever the form holds now.
    const auto estado = _container.read(arcaConfiguracionProvider)->state();
    // Both levels have to be present: an answer from the provider and a configuration inside it.
    if (!estado.hasValue() || !*estado.value)
        co_return;
    // Points into estado, a local of this coroutine, and its fields are copied into datos before
    // the first wait.
    const ArcaConfiguracionModel& c = **estado.value;
    Json datos = Json::object();
    datos["cuit"] = json::of(c.cuit);
    datos["razon_social"] = json::of(c.razonSocial);
    datos["condicion_iva"] = json::of(c.condicionIva);
    datos["punto_venta"] = c.puntoVenta;
    datos["concepto"] = c.concepto;
    datos["ambiente"] = json::of(c.ambiente);
    // Absent values are sent explicitly as empty, in the same way as _cuerpo sends blank fields.
    datos["domicilio"] = c.domicilio ? json::of(*c.domicilio) : Json();
    datos["ingresos_brutos"] = c.ingresosBrutos ? json::of(*c.ingresosBrutos) : Json();
    datos["inicio_actividades"] = c.inicioActividades ? json::of(*c.inicioActividades) : Json();
    datos["activo"] = activo;
    // The same repository call as the form uses, which is why the body repeats the stored data
    // around the one value that changes.
    auto repo = _container.read(arcaRepositoryProvider);
    auto hecho = _hacer([repo, datos]() -> QCoro::Task<void> {
        auto t = repo->guardar(datos);
        co_await std::move(t);
    },
                        activo ? QStringLiteral("Factura electrónica activada") : QStringLiteral("Factura electrónica desactivada"));
    const bool bien = co_await std::move(hecho);
    if (bien)
        _refrescar();
}

// Asks the server to try the connection and keeps the answer for step 3.
QCoro::Task<void> ArcaScreen::_probar()
{
    QPointer<ArcaScreen> self(this);
    auto repo = _container.read(arcaRepositoryProvider);
    // The action given to _hacer returns nothing, so the result travels through this object.
    // Sharing it keeps it alive for as long as either side needs it.
    auto resultado = std::make_shared<PruebaArca>();
    auto hecho = _hacer([repo, resultado]() -> QCoro::Task<void> {
        auto t = repo->probar();
        *resultado = co_await std::move(t);
    }, QString());
    const bool bien = co_await std::move(hecho);
    // A false bien means that the call itself did not finish. A test that ran and was refused
    // comes through here with ok false and is shown as a red message.
    if (!bien || !self)
        co_return;
    _pruebaOk = resultado->ok;
    if (resultado->ok) {
        QStringList ultimos;
        // With the entries B = 12 and C = 40 the message ends in "factura B 12, factura C 40."
        for (const auto& [clave, valor] : resultado->ultimos)
            ultimos.append(QStringLiteral("factura ") + clave + QStringLiteral(" ") + QString::number(valor));
        _mensajePrueba = resultado->mensaje + QStringLiteral(" Último número autorizado: ") + ultimos.join(QStringLiteral(", ")) +
                         QStringLiteral(".");
    } else {
        _mensajePrueba = resultado->mensaje;
    }
    // Called directly because the test does not invalidate the configuration, so no change would
    // arrive to rebuild step 3 with the message.
    _mostrar();
}

// Asks for confirmation when a certificate would be lost, has the server make the request and
// shows it for saving or copying.
QCoro::Task<void> ArcaScreen::_generarPedido(bool tieneCertificado)
{
    QPointer<ArcaScreen> self(this);
    if (tieneCertificado) {
        // The dialog is a child of the screen: if the screen is destroyed during the wait, the
        // dialog goes with it and the pointer turns null.
        QPointer<QDialog> pregunta(new QDialog(this));
        pregunta->setObjectName(QStringLiteral("arcaConfirmarPedido"));
        auto* col = marcoDeDialogo(pregunta, QStringLiteral("¿Generar un pedido nuevo?"));
        auto* texto = new QLabel(QStringLiteral("El certificado que ya cargaste deja de servir y la factura electrónica se desactiva "
                                                "hasta que subas el nuevo."),
                                 pregunta);
        texto->setWordWrap(true);
        texto->setFixedWidth(420);
        col->addWidget(texto);
        auto* botones = new QHBoxLayout;
        botones->addStretch();
        auto* volver = boton(QStringLiteral("Volver"), "arcaConfirmarVolver", {}, false);
        volver->setProperty("variant", QStringLiteral("text"));
        auto* generar = boton(QStringLiteral("Generar"), "arcaConfirmarGenerar", {}, true);
        botones->addWidget(volver);
        botones->addWidget(generar);
        col->addLayout(botones);
        connect(volver, &QPushButton::clicked, pregunta, &QDialog::reject);
        connect(generar, &QPushButton::clicked, pregunta, &QDialog::accept);
        auto espera = mostrarDialogo(pregunta.data());
        const int respuesta = co_await std::move(espera);
        // Deleted before the answer is looked at, so both ways out free it; deleting a null
        // pointer does nothing.
        delete pregunta.data();
        // Anything but acceptance, closing the window included, counts as going back, and nothing
        // has been sent by then.
        if (respuesta != QDialog::Accepted || !self)
            co_return;
    }
    auto repo = _container.read(arcaRepositoryProvider);
    auto pedido = std::make_shared<PedidoCertificadoArca>();
    auto hecho = _hacer([repo, pedido]() -> QCoro::Task<void> {
        auto t = repo->pedidoCertificado();
        *pedido = co_await std::move(t);
    }, QString());
    const bool bien = co_await std::move(hecho);
    if (!bien || !self)
        co_return;
    // Refreshed before the dialog opens, so the steps behind it are brought up to date even if the
    // user leaves the dialog open.
    _refrescar();
    // The dialog gets its own copies of the text and the file name, and QPointer guards it as in
    // the confirmation above.
    QPointer<QDialog> dialogo(new PedidoCertificadoDialog(_container, pedido->csr, pedido->archivo, this));
    auto espera = mostrarDialogo(dialogo.data());
    co_await std::move(espera);
    delete dialogo.data();
}

// Takes the certificate from the dialog and uploads it; the dialog is gone before the request
// starts, so a failure means opening it again.
QCoro::Task<void> ArcaScreen::_subirCertificado()
{
    QPointer<ArcaScreen> self(this);
    QPointer<CertificadoDialog> dialogo(new CertificadoDialog(_container, this));
    auto espera = mostrarDialogo(dialogo.data());
    const int respuesta = co_await std::move(espera);
    // Read before the dialog is deleted. The pointer is tested too, since the dialog may have gone
    // with the screen.
    const QString texto = respuesta == QDialog::Accepted && dialogo ? dialogo->texto() : QString();
    delete dialogo.data();
    // A cancelled dialog and a blank field end here alike, without a message.
    if (!self || texto.trimmed().isEmpty())
        co_return;
    auto repo = _container.read(arcaRepositoryProvider);
    // Sent as typed or loaded; trimming was used just for the test above.
    auto hecho = _hacer([repo, texto]() -> QCoro::Task<void> {
        auto t = repo->subirCertificado(texto);
        co_await std::move(t);
    },
                        QStringLiteral("Certificado cargado"));
    const bool bien = co_await std::move(hecho);
    // The new reading marks step 2 as done and opens step 3.
    if (bien)
        _refrescar();
}
