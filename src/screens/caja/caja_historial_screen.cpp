/*
 * Shows the state of one provider as one of three things: a loading view, a sentence or the list
 * of registers. The constructor builds all of them once, and _mostrar() only switches between them
 * and fills in the data. It runs once at the end of construction and again on each change the
 * subscription reports. The refresh button changes nothing on screen itself: it asks the provider,
 * and the answer comes back by that same path.
 */
#include "screens/caja/caja_historial_screen.h"

#include "core/navigation/barra_de_titulo.h"
#include "core/navigation/pagina_propia.h"
#include "core/theme/app_theme.h"
#include "core/widgets/lista_de_filas.h"
#include "core/widgets/tono.h"
#include "core/widgets/vista_de_datos.h"
#include "providers/caja_providers.h"
#include "screens/caja/widgets/caja_historial_item.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kAncho = 820;
}

CajaHistorialScreen::CajaHistorialScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container)
{
    setObjectName(QStringLiteral("cajaHistorialScreen"));
    _caras = new QStackedWidget;

    // A failure or an empty history: one sentence, 80 below the bar.
    auto* avisoCara = new QWidget(_caras);
    auto* columnaAviso = new QVBoxLayout(avisoCara);
    columnaAviso->setContentsMargins(24, 80, 24, 24);
    _aviso = new QLabel(avisoCara);
    _aviso->setObjectName(QStringLiteral("historialAviso"));
    _aviso->setAlignment(Qt::AlignCenter);
    _aviso->setWordWrap(true);
    _aviso->setFont(AppTheme::font(15));
    aplicarTono(_aviso, Tono::pizarra);
    columnaAviso->addWidget(_aviso);
    columnaAviso->addStretch();

    auto* conFilas = new QWidget(_caras);
    auto* columnaFilas = new QVBoxLayout(conFilas);
    columnaFilas->setContentsMargins(16, 16, 16, 24);
    // The function gives the model the text that stands for a row; CajaHistorialItem does the
    // painting.
    _modelo = new ModeloDeFilas<CajaModel>([](const CajaModel& c) { return CajaHistorialItem::titulo(c); }, this);
    _lista = new ListaDeFilas(conFilas);
    _lista->setObjectName(QStringLiteral("historialLista"));
    _lista->setModel(_modelo);
    _lista->setItemDelegate(new CajaHistorialItem(_lista));
    _lista->setAltoAlContenido();
    // The rows only show: the keyboard scrolls them, nothing opens.
    _lista->setSelectionMode(QAbstractItemView::NoSelection);
    columnaFilas->addWidget(_lista, 1);
    columnaFilas->addStretch();

    // The order fixes the indexes used by _mostrar(): 0 is the sentence, 1 the list.
    _caras->addWidget(avisoCara);
    _caras->addWidget(conFilas);
    auto* marco = new QWidget;
    auto* fila = new QHBoxLayout(marco);
    fila->setContentsMargins(0, 0, 0, 0);
    // The stretches 1, 1000 and 1 give the content almost all the width until it reaches kAncho;
    // what is left over goes evenly to both sides. In a window 1220 wide, that is 200 on each.
    fila->addStretch(1);
    _caras->setMaximumWidth(kAncho);
    fila->addWidget(_caras, 1000);
    fila->addStretch(1);
    _vista = new VistaDeDatos(marco);

    auto* actualizar = crearBotonDeBarra(QStringLiteral("refresh"), QStringLiteral("Actualizar"), QStringLiteral("actualizarButton"));
    connect(actualizar, &QToolButton::clicked, this, [this] { _container.refresh(cajaHistorialProvider); });
    // The platform's refresh key goes through the button's own click, so both share one action and
    // a disabled button would stop the key too.
    connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, actualizar, &QToolButton::click);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(new PaginaPropia(container, {.title = QStringLiteral("Historial de caja"), .body = _vista, .actions = {actualizar}}, this));
    // Focus given to the screen lands on the list, where the arrow keys can scroll.
    setFocusProxy(_lista);

    _historial = container.listen(cajaHistorialProvider, this, [this] { _mostrar(); });
    // The provider may already hold a result from an earlier opening, so the present state is
    // shown without waiting for a change.
    _mostrar();
}

void CajaHistorialScreen::_mostrar()
{
    const auto estado = _container.read(cajaHistorialProvider)->state();
    // Tested before the value, so a state that carries both an error and older rows shows the
    // error.
    if (estado.hasError()) {
        _vista->mostrarContenido();
        _aviso->setText(QStringLiteral("No pudimos cargar el historial."));
        _caras->setCurrentIndex(0);
        return;
    }
    // Neither error nor value: the first answer is still on its way.
    if (!estado.hasValue()) {
        _vista->mostrarCargando();
        return;
    }
    _vista->mostrarContenido();
    if (estado.value->data.isEmpty()) {
        _aviso->setText(QStringLiteral("Todavía no hay cajas registradas."));
        _caras->setCurrentIndex(0);
        return;
    }
    // The rows are replaced before the list is brought to the front, so it does not appear with
    // old ones.
    _modelo->poner(estado.value->data);
    _caras->setCurrentIndex(1);
}
