/*
 * Builds the panel once with a page for each state, then only switches visibility: the public
 * methods store their data and end in _mostrar, which shows one page, decides on the channel line
 * and the extra content, and refits the dialog. The chosen state and the channel flag are kept
 * apart, so a channel change can redraw the current state without its data being passed again.
 * Requests for another phone leave through the usarOtroCelular signal; the panel does not change
 * state by itself on that click.
 */
#include "core/widgets/panel_de_emparejamiento.h"

#include "core/theme/app_colors.h"
#include "core/theme/material_icon.h"
#include "core/widgets/circular_progress.h"
#include "core/widgets/codigo_qr.h"
#include "core/widgets/tono.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kAncho = 320;
// Leaves 50 on each side of the code within the 320 of the panel.
constexpr int kLadoQr = 220;

QLabel* texto(const QString& t, QWidget* parent, const char* nombre)
{
    auto* l = new QLabel(t, parent);
    l->setObjectName(QString::fromLatin1(nombre));
    l->setWordWrap(true);
    return l;
}

// Adding `w` to the row's layout reparents it to the row, so a widget made without a parent, such
// as the progress circles, is owned and deleted with the page.
QWidget* centrado(QWidget* w, QWidget* parent)
{
    auto* fila = new QWidget(parent);
    auto* l = new QHBoxLayout(fila);
    l->setContentsMargins(0, 0, 0, 0);
    l->addStretch();
    l->addWidget(w);
    l->addStretch();
    return fila;
}
} // namespace

// With a parent given, the closing _mostrar already reaches the enclosing window through
// reajustar, so that window must have its layout by then.
PanelDeEmparejamiento::PanelDeEmparejamiento(Textos textos, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("panelDeEmparejamiento"));
    setFixedWidth(kAncho);
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(10);
    // One page per state, only the current one shown (a hidden page takes no room).
    const auto pagina = [&] {
        auto* p = new QWidget(this);
        columna->addWidget(p);
        // Pages are found by position: the calls to pagina() below must keep the order of Estado,
        // with espera at 0, error at 1, qr at 2 and emparejado at 3.
        _paginas.append(p);
        return p;
    };

    // Waiting for the session.
    auto* espera = pagina();
    auto* esperaL = new QVBoxLayout(espera);
    esperaL->setContentsMargins(0, 24, 0, 24);
    esperaL->addWidget(centrado(new CircularProgress(36, 3.5, QColor::fromRgba(AppColors::indigo)), espera));

    // The start failed.
    auto* error = pagina();
    auto* errorL = new QVBoxLayout(error);
    errorL->setContentsMargins(0, 8, 0, 8);
    _error = texto({}, error, "emparejamientoError");
    aplicarTono(_error, Tono::rojo);
    errorL->addWidget(_error);

    // The QR code of a new session.
    auto* qr = pagina();
    auto* qrL = new QVBoxLayout(qr);
    qrL->setContentsMargins(0, 0, 0, 0);
    qrL->setSpacing(12);
    qrL->addWidget(texto(QStringLiteral("Escaneá este código con la app en tu celular:"), qr, "emparejamientoIntro"));
    _qr = new CodigoQr(qr);
    _qr->setObjectName(QStringLiteral("emparejamientoQr"));
    _qr->setFixedSize(kLadoQr, kLadoQr);
    qrL->addWidget(centrado(_qr, qr));
    auto* pie = texto(textos.pieDelQr, qr, "emparejamientoPie");
    pie->setAlignment(Qt::AlignCenter);
    aplicarTono(pie, Tono::pizarra);
    qrL->addWidget(pie);

    // The phone was paired before.
    auto* listo = pagina();
    auto* listoL = new QVBoxLayout(listo);
    listoL->setContentsMargins(0, 8, 0, 0);
    listoL->setSpacing(12);
    auto* icono = new QLabel(listo);
    icono->setObjectName(QStringLiteral("emparejamientoIcono"));
    icono->setPixmap(materialPixmap(QStringLiteral("phone_android"), 64, QColor::fromRgba(AppColors::green)));
    icono->setAlignment(Qt::AlignCenter);
    listoL->addWidget(icono);
    auto* ya = texto(textos.yaEmparejado, listo, "emparejamientoYaEmparejado");
    ya->setAlignment(Qt::AlignCenter);
    listoL->addWidget(ya);
    if (textos.esperaAlEstarEmparejado)
        listoL->addWidget(centrado(new CircularProgress(28, 3, QColor::fromRgba(AppColors::indigo)), listo));
    auto* otro = new QPushButton(QStringLiteral("Usar otro celular"), listo);
    otro->setObjectName(QStringLiteral("usarOtroCelular"));
    otro->setProperty("variant", QStringLiteral("text"));
    // In a QDialog a push button is auto-default, so Enter could otherwise press it and ask for
    // another phone.
    otro->setAutoDefault(false);
    listoL->addWidget(centrado(otro, listo));
    connect(otro, &QPushButton::clicked, this, &PanelDeEmparejamiento::usarOtroCelular);

    _avisoCanal = texto(QStringLiteral("Los códigos todavía no pueden llegar: reintentando la conexión…"), this,
                        "emparejamientoSinCanal");
    _avisoCanal->setAlignment(Qt::AlignCenter);
    aplicarTono(_avisoCanal, Tono::pizarra);
    columna->addWidget(_avisoCanal);

    _debajo = new QWidget(this);
    auto* debajoL = new QVBoxLayout(_debajo);
    debajoL->setContentsMargins(0, 0, 0, 0);
    debajoL->setSpacing(8);
    columna->addWidget(_debajo);

    _mostrar(Estado::espera);
}

// The one place that sets visibility. For Estado::qr, int(estado) is 2, so the third page shows
// and the other three are hidden.
void PanelDeEmparejamiento::_mostrar(Estado estado)
{
    _estado = estado;
    for (int i = 0; i < _paginas.size(); ++i)
        _paginas[i]->setVisible(i == int(estado));
    const bool sesion = estado == Estado::qr || estado == Estado::emparejado;
    _avisoCanal->setVisible(sesion && !_canalListo);
    // An empty container stays hidden, as it would still add the column's spacing of 10 below the
    // page.
    _debajo->setVisible(sesion && _debajo->layout()->count() > 0);
    reajustar();
}

void PanelDeEmparejamiento::reajustar()
{
    // The dialog is as tall as what it shows now.
    if (QWidget* w = window(); w && w != this) {
        // Showing and hiding only schedules a new layout; activating it now makes adjustSize work
        // with the current contents instead of the previous ones.
        w->layout()->activate();
        w->adjustSize();
    }
}

void PanelDeEmparejamiento::mostrarEspera()
{
    // A new wait forgets an earlier channel failure, so the next session starts without the grey
    // line until setCanalListo(false) is called.
    _canalListo = true;
    _qr->setTexto({});
    _mostrar(Estado::espera);
}

void PanelDeEmparejamiento::mostrarError(const QString& texto)
{
    _error->setText(texto);
    _mostrar(Estado::error);
}

void PanelDeEmparejamiento::mostrarSesion(const QString& pairingToken, bool yaEmparejado)
{
    // A token "abc" is encoded as "vestra-pos:abc"; for a paired phone the text is emptied, so the
    // code of an earlier session is not kept.
    _qr->setTexto(yaEmparejado ? QString() : contenidoDelQr(pairingToken));
    _mostrar(yaEmparejado ? Estado::emparejado : Estado::qr);
}

void PanelDeEmparejamiento::setCanalListo(bool listo)
{
    _canalListo = listo;
    // Runs the current state again only to recompute the grey line. During espera or error the
    // flag is just remembered and takes effect when a session shows.
    _mostrar(_estado);
}

// The layout takes the widget over. The container's visibility is worked out in _mostrar, so add
// content before the session is shown.
void PanelDeEmparejamiento::agregarDebajo(QWidget* contenido)
{
    _debajo->layout()->addWidget(contenido);
}

QString PanelDeEmparejamiento::textoDeError() const
{
    // The label keeps its last text after the state moves on, so the state decides whether it
    // counts.
    return _estado == Estado::error ? _error->text() : QString();
}

bool PanelDeEmparejamiento::avisoDeCanalVisible() const
{
    // isHidden looks at the line's own flag, so the answer also holds before the dialog is on
    // screen, when isVisible would be false.
    return !_avisoCanal->isHidden();
}
