/*
 * Asks the update service which build is current and shows the answer as a banner under the
 * wrapped content or as a page over the application. The start, the timer, the return to the
 * foreground and the page's retry button all go through lanzarConsulta into _consultar, which
 * stores the answer in _info and calls reconstruir. What should be visible is worked out from
 * _info, _build and _postergada, so a change to one of them has to be followed by reconstruir. The
 * download buttons go through abrirYAvisar, which shows a notice near the widget that asked when
 * the link does not open.
 */
#include "core/gates/actualizacion_gate.h"

#include "core/gates/capa_bloqueante.h"
#include "core/gates/pagina_de_bloqueo.h"
#include "core/state/provider.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/primary_button.h"
#include "providers/gates_providers.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {
const QString kNoSeAbrio = QStringLiteral("No se pudo abrir el enlace de descarga.");
// Above the contract screen.
constexpr int kNivel = 2;

QPushButton* botonDelBanner(const QString& texto, const QString& nombre, QRgb color, QWidget* parent)
{
    auto* b = new QPushButton(texto, parent);
    b->setObjectName(nombre);
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(AppTheme::font(14, QFont::Bold));
    // name() gives #rrggbb, so an alpha in `color` would be lost.
    b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; color: %1; min-height: 36px;"
                                    " min-width: 0; padding: 0 12px; border-radius: 8px; }"
                                    " QPushButton:hover { background: rgba(255, 255, 255, 26); }")
                         .arg(QColor(color).name()));
    return b;
}

// Asks the browser to open the download; tells the user when it could not.
QCoro::Task<void> abrirYAvisar(QPointer<ProviderContainer> container, QString url, QPointer<QWidget> destino)
{
    // The parameters are copies and QPointers because the task can outlive its caller: the
    // container or the page may be gone when the await ends.
    bool abierto = false;
    try {
        if (container) {
            auto servicio = container->read(actualizacionServiceProvider);
            auto pedido = servicio->abrirDescarga(url);
            abierto = co_await std::move(pedido);
        }
    } catch (...) {
    }
    // A missing container, an exception and a false answer all arrive here as not opened. With the
    // widget gone there is nowhere left to show the notice.
    if (!abierto && destino)
        mostrarAviso(destino, kNoSeAbrio);
}
} // namespace

// The forced page. The constructor wires both buttons once; mostrar fills in the texts and can be
// called again with each newer answer. It is created without a parent and belongs to the blocking
// layer once that shows it.
class ActualizacionObligatoriaPage : public PaginaDeBloqueo {
public:
    ActualizacionObligatoriaPage(std::function<void()> alDescargar, std::function<void()> alVerificar)
        : PaginaDeBloqueo(QStringLiteral("system_update"), QStringLiteral("Hay que actualizar la app"))
    {
        setObjectName(QStringLiteral("actualizacionObligatoria"));
        _notas = textoDeBloqueo(QString(), 13, this);
        _notas->setObjectName(QStringLiteral("actualizacionObligatoriaNotas"));
        agregar(_notas, 12);
        auto* descargar = new PrimaryButton(QStringLiteral("Descargar actualización"), std::move(alDescargar), false, this);
        descargar->setObjectName(QStringLiteral("actualizacionDescargar"));
        agregar(descargar, 28);
        auto* verificar = new QPushButton(QStringLiteral("Volver a verificar"), this);
        verificar->setObjectName(QStringLiteral("actualizacionVerificar"));
        verificar->setCursor(Qt::PointingHandCursor);
        verificar->setFont(AppTheme::font(15, QFont::Bold));
        verificar->setStyleSheet(QStringLiteral("QPushButton { border-radius: 10px; min-height: 46px; }"));
        connect(verificar, &QPushButton::clicked, this, std::move(alVerificar));
        agregar(verificar, 12);
        // The layer gives the focus to the page itself; the proxy passes it on to the download
        // button, so the keyboard works at once.
        setFocusProxy(descargar);
    }

    void mostrar(const InfoVersion& info)
    {
        texto()->setText(QStringLiteral("Para seguir usándola instalá la versión ") + info.version
                         + QStringLiteral(". Tus datos siguen guardados."));
        _notas->setText(info.notas.value_or(QString()));
        _notas->setVisible(info.notas.has_value());
    }

private:
    QLabel* _notas;
};

ActualizacionBanner::ActualizacionBanner(std::function<void()> alPostergar, std::function<void()> alActualizar, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("actualizacionBanner"));
    // Without this attribute a QWidget subclass does not paint the background its style sheet
    // sets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#actualizacionBanner { background: %1; }").arg(QColor(AppColors::night).name()));

    _titulo = new QLabel(this);
    _titulo->setObjectName(QStringLiteral("actualizacionBannerTitulo"));
    _titulo->setFont(AppTheme::font(15, QFont::DemiBold));
    _titulo->setStyleSheet(QStringLiteral("color: #FFFFFF; background: transparent;"));
    _titulo->setWordWrap(true);
    _notas = new QLabel(this);
    _notas->setObjectName(QStringLiteral("actualizacionBannerNotas"));
    _notas->setFont(AppTheme::font(13));
    _notas->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(QColor(AppColors::lavender).name()));
    // Laid out by hand in two lines at most; the width comes from the row.
    _notas->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* textos = new QVBoxLayout;
    textos->setSpacing(2);
    textos->addWidget(_titulo);
    textos->addWidget(_notas);

    auto* postergar = botonDelBanner(QStringLiteral("Más tarde"), QStringLiteral("actualizacionMasTarde"), AppColors::lavender, this);
    auto* actualizar = botonDelBanner(QStringLiteral("Actualizar"), QStringLiteral("actualizacionActualizar"), AppColors::white, this);
    connect(postergar, &QPushButton::clicked, this, std::move(alPostergar));
    connect(actualizar, &QPushButton::clicked, this, std::move(alActualizar));

    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(20, 12, 12, 12);
    fila->setSpacing(8);
    fila->addLayout(textos, 1);
    fila->addWidget(postergar, 0, Qt::AlignVCenter);
    fila->addWidget(actualizar, 0, Qt::AlignVCenter);
}

void ActualizacionBanner::mostrar(const InfoVersion& info)
{
    _titulo->setText(QStringLiteral("Hay una versión nueva: ") + info.version);
    // The whole text is kept apart because the label holds a cut copy; each resize cuts again from
    // here, so a wider window brings words back.
    _textoNotas = info.notas.value_or(QString());
    _notas->setVisible(info.notas.has_value());
    recortarNotas();
}

void ActualizacionBanner::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    recortarNotas();
}

void ActualizacionBanner::recortarNotas()
{
    // At most two lines: the first as it wraps, the rest cut with an ellipsis.
    const int ancho = qMax(40, _notas->width());
    // Folds line breaks and repeated blanks into single spaces, so that paragraphs in the notes
    // cannot add lines of their own.
    const QString texto = _textoNotas.simplified();
    const QFontMetrics fm(_notas->font());
    QTextLayout layout(texto, _notas->font());
    layout.beginLayout();
    QStringList lineas;
    for (int i = 0; i < 2; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The line takes its share of the text when it gets a width, so textStart and textLength
        // are read after this.
        line.setLineWidth(ancho);
        // The second line is given all the remaining text, not just what fits in it: that is what
        // makes elidedText add the ellipsis when there is more.
        if (i == 0)
            lineas << texto.mid(line.textStart(), line.textLength()).trimmed();
        else
            lineas << fm.elidedText(texto.mid(line.textStart()), Qt::ElideRight, ancho);
    }
    layout.endLayout();
    _notas->setText(lineas.join(QLatin1Char('\n')));
}

// Adding `contenido` to the layout makes the gate its parent. It takes the stretch, so the banner
// that reconstruir later adds below gets only the height it needs.
ActualizacionGate::ActualizacionGate(ProviderContainer& container, QWidget* contenido, int build, Opciones opciones,
                                     QWidget* parent)
    : QWidget(parent), _container(&container), _contenido(contenido), _build(build), _opciones(std::move(opciones))
{
    setObjectName(QStringLiteral("actualizacionGate"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (_contenido)
        column->addWidget(_contenido, 1);

    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &ActualizacionGate::alCambiarEstadoDeLaApp);
    _timer.setInterval(_opciones.periodo);
    connect(&_timer, &QTimer::timeout, this, &ActualizacionGate::lanzarConsulta);
    _timer.start();
    // The first check goes out once the window is up: setting up the request holds the thread.
    QTimer::singleShot(0, this, &ActualizacionGate::lanzarConsulta);
}

// The page is a child of the blocking layer and not of the gate, so it could outlive the gate with
// callbacks that use a deleted `this`. Deleting it also makes the layer drop it, through its
// connection to destroyed. If the layer went first, the QPointer is already null.
ActualizacionGate::~ActualizacionGate()
{
    if (_pagina)
        delete _pagina.data();
}

EstadoActualizacion ActualizacionGate::estado() const { return estadoActualizacion(_info, _build); }

bool ActualizacionGate::bannerVisible() const
{
    // _postergada holds the build that was put off and not a flag: with 7 put off, an answer
    // announcing 8 shows the banner again. Reading _info relies on `disponible` being reported
    // only when there is an answer.
    return estado() == EstadoActualizacion::disponible && _postergada != _info->ultimaBuild;
}

bool ActualizacionGate::paginaVisible() const { return estado() == EstadoActualizacion::obligatoria; }

QWidget* ActualizacionGate::pagina() const { return _pagina; }

void ActualizacionGate::lanzarConsulta()
{
    // _consultar catches everything itself; the task runs on without being awaited.
    _consultar();
}

QCoro::Task<void> ActualizacionGate::_consultar()
{
    if (_ocupado)
        co_return;
    // Set before the first suspension, so a timer tick or a click during the await finds it taken
    // and leaves.
    _ocupado = true;
    // Stamped before the request, so a failed check also counts towards esperaAlVolver and coming
    // back offline does not repeat it each time, unless the forced page is up.
    _ultimaConsulta = _opciones.reloj();
    // The gate may be destroyed during the await: afterwards no member may be touched until `self`
    // has been checked.
    QPointer<ActualizacionGate> self(this);
    std::optional<InfoVersion> info;
    try {
        if (_container) {
            auto servicio = _container->read(actualizacionServiceProvider);
            auto pedido = servicio->consultar();
            info = co_await std::move(pedido);
        }
    } catch (...) {
        // consultar logs its own failures; a failed read of the provider changes nothing either.
    }
    if (!self)
        co_return;
    // Without an answer the last one stands, so a forced page stays up while the server cannot be
    // reached.
    if (info) {
        _info = std::move(info);
        reconstruir();
    }
    // Released before the signal, so that a slot connected to it can start another check.
    _ocupado = false;
    emit consultaTerminada();
}

void ActualizacionGate::alCambiarEstadoDeLaApp(Qt::ApplicationState state)
{
    if (state != Qt::ApplicationActive)
        return;
    // With the default hour and a last check at 10:00, a return at 10:59 does nothing and one at
    // 11:00 checks.
    const bool vencida =
        !_ultimaConsulta || _ultimaConsulta->msecsTo(_opciones.reloj()) >= qint64(_opciones.esperaAlVolver.count());
    // Under the forced page the wait is ignored, so a lowered minimum build lifts the block on the
    // next return.
    if (estado() == EstadoActualizacion::obligatoria || vencida)
        lanzarConsulta();
}

// Brings the banner and the page into line with the current state. It can run any number of times:
// existing widgets are filled again and not rebuilt.
void ActualizacionGate::reconstruir()
{
    if (bannerVisible()) {
        // Built the first time there is something to offer: most runs never show it.
        if (!_banner) {
            _banner = new ActualizacionBanner([this] { postergar(); }, [this] { abrirDescarga(_banner); }, this);
            layout()->addWidget(_banner);
        }
        _banner->mostrar(*_info);
        _banner->show();
    } else if (_banner) {
        _banner->hide();
    }
    if (paginaVisible()) {
        if (!_pagina) {
            // The lambda reads _pagina when the button is clicked; at this point it is not
            // assigned yet.
            _pagina = new ActualizacionObligatoriaPage([this] { abrirDescarga(_pagina); }, [this] { lanzarConsulta(); });
            _pagina->mostrar(*_info);
            CapaBloqueante::de(this)->mostrar(_pagina, kNivel);
        } else {
            _pagina->mostrar(*_info);
        }
    } else if (_pagina) {
        // retirar deletes the page later, from the event loop, so the QPointer would still find
        // it. Clearing it makes the next forced answer build a new page instead of filling one
        // about to disappear.
        CapaBloqueante::retirar(_pagina);
        _pagina.clear();
    }
}

void ActualizacionGate::postergar()
{
    if (_info)
        _postergada = _info->ultimaBuild;
    reconstruir();
}

// `origen` decides where a failure is told: from the banner, in the main window; from the page, in
// the layer that covers it. The task is not awaited, as it handles its own exceptions.
void ActualizacionGate::abrirDescarga(QWidget* origen)
{
    if (!_info || !_container)
        return;
    const QString url = _info->urlDescarga;
    abrirYAvisar(_container, url, QPointer<QWidget>(origen));
}
