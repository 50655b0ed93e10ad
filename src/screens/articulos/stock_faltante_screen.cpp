/*
 * Shows the articles that are out of stock or low against their minimum, with a summary above the
 * rows, and saves the same report as CSV. Each change of the report provider leads to _mostrar,
 * which chooses between loading, failure, nothing missing and the report. It fills the model that
 * FilaDelegate paints from, and keeps a copy in _mostrado for _exportar, so saving needs no new
 * request. The delegate takes its colour and second line from the static functions colorDe and
 * subtituloDe. Choosing a row pushes the article's detail screen.
 */
#include "screens/articulos/stock_faltante_screen.h"

#include "app/navigator.h"
#include "app/snack_bar.h"
#include "core/navigation/barra_de_titulo.h"
#include "core/navigation/pagina_propia.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "core/widgets/fila_fluida.h"
#include "core/widgets/lista_de_filas.h"
#include "core/widgets/tono.h"
#include "core/widgets/vista_de_datos.h"
#include "providers/core_providers.h"
#include "providers/notificaciones_providers.h"
#include "screens/articulos/articulo_detail_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kAncho = 820;
// The geometry in paint is fitted to this height: a 40 pixel circle and two lines of text.
constexpr int kAltoFila = 72;

// One row: the stock in a tinted circle, description and details, what to reorder at the right.
class FilaDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Asks for no width of its own; paint uses the width it finds in option.rect.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {0, kAltoFila}; }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The cast holds only while the view uses a ModeloDeFilas<FaltanteModel> directly. A proxy
        // model in between would make it undefined behaviour.
        const auto* modelo = static_cast<const ModeloDeFilas<FaltanteModel>*>(index.model());
        const FaltanteModel& f = modelo->at(index.row());
        // One colour for the circle, the stock number and the text at the right, so a row reads as
        // amber or red as a whole.
        const QColor color = QColor::fromRgba(StockFaltanteScreen::colorDe(f));
        pintarFondoDeFila(*p, option, index);
        // The view paints its rows with one painter; save and restore keep this row's pen, brush,
        // font and antialiasing from leaking into the next.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect;
        const int margen = 16;
        // Centred vertically: in a row from y 0 to 71 the centre is 35, so the circle covers 15 to
        // 54.
        const QRect circulo(r.left() + margen, r.center().y() - 20, 40, 40);
        p->setPen(Qt::NoPen);
        p->setBrush(AppColors::withOpacity(color.rgba(), 0.15));
        p->drawEllipse(circulo);
        p->setFont(AppTheme::font(15, QFont::ExtraBold));
        p->setPen(color);
        p->drawText(circulo, Qt::AlignCenter, QString::number(f.stockActual));

        // The right end: the quantity to reorder, or that the article sits exactly at its minimum.
        const int anchoDerecha = 96;
        // A fixed width reserved at the right, so the descriptions of all rows end at the same
        // place. In a row 700 wide starting at x 0, it begins at 699 - 16 - 96 = 587.
        const QRect derecha(r.right() - margen - anchoDerecha, r.top(), anchoDerecha, r.height());
        if (f.faltan != 0) {
            p->setFont(AppTheme::font(11));
            p->setPen(QColor::fromRgba(AppColors::grey600));
            // The label sits at the bottom of the upper half and the quantity at the top of the
            // lower half, so the two meet at the middle of the row.
            p->drawText(derecha.adjusted(0, 12, 0, -r.height() / 2), Qt::AlignRight | Qt::AlignBottom, QStringLiteral("Reponer"));
            p->setFont(AppTheme::font(18, QFont::ExtraBold));
            p->setPen(color);
            p->drawText(derecha.adjusted(0, r.height() / 2, 0, -10), Qt::AlignRight | Qt::AlignTop, QString::number(f.faltan));
        } else {
            p->setFont(AppTheme::font(14, QFont::Bold));
            p->setPen(color);
            p->drawText(derecha, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("En el mínimo"));
        }

        const QRect texto(circulo.right() + margen, r.top() + 12, derecha.left() - circulo.right() - 2 * margen, r.height() - 24);
        p->setFont(AppTheme::font(16, QFont::DemiBold));
        p->setPen(QColor::fromRgba(AppColors::navy));
        // The metrics come from the painter's current font, so setFont has to run first; otherwise
        // the text would be cut for the wrong size.
        p->drawText(texto.adjusted(0, 0, 0, -texto.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(p->font()).elidedText(f.descripcion, Qt::ElideRight, texto.width()));
        p->setFont(AppTheme::font(13.5));
        p->setPen(QColor::fromRgba(AppColors::slate));
        p->drawText(texto.adjusted(0, texto.height() / 2, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(p->font()).elidedText(StockFaltanteScreen::subtituloDe(f), Qt::ElideRight, texto.width()));

        p->restore();
    }
};

// A pill of the summary: bold text in its colour on a faint tint of it, fully rounded.
QLabel* chip(Tono tono, const char* nombre, QWidget* parent)
{
    // Created without text: _mostrar writes the counts when a report with rows arrives.
    auto* label = crearInsignia(QString(), tono, parent);
    label->setObjectName(QString::fromLatin1(nombre));
    label->setProperty("pildora", true);
    aplicarTono(label, tono);
    return label;
}

// A centred column at most `kAncho` wide, the way the report reads on a wide window.
QWidget* angosto(QWidget* contenido)
{
    auto* marco = new QWidget;
    auto* fila = new QHBoxLayout(marco);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->addStretch(1);
    contenido->setMaximumWidth(kAncho);
    // With stretches of 1, 1000 and 1 the content takes nearly all the width until it reaches its
    // maximum; the sides share the rest. A 1220 pixel window gives 820 to the content and 200 to
    // each side.
    fila->addWidget(contenido, 1000);
    fila->addStretch(1);
    return marco;
}

QLabel* textoCentrado(const QString& texto, const QFont& fuente, QWidget* parent)
{
    auto* label = new QLabel(texto, parent);
    label->setFont(fuente);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

// Amber while some stock is left, red at zero or below: 3 is amber, 0 and -2 are red.
QRgb StockFaltanteScreen::colorDe(const FaltanteModel& f)
{
    return f.stockActual > 0 ? AppColors::amber : AppColors::red;
}

// Builds the second line of a row from the parts that apply, leaving out a missing brand. Minimum
// 5 and stock 2 give "Mínimo 5 · Quedan 2"; with stock 0 it becomes "Mínimo 5 · Sin stock". It
// tests the stock as colorDe does, so words and colour agree.
QString StockFaltanteScreen::subtituloDe(const FaltanteModel& f)
{
    QStringList partes;
    if (f.marca)
        partes.append(*f.marca);
    partes.append(QStringLiteral("Mínimo ") + QString::number(f.stockMinimo));
    partes.append(f.stockActual > 0 ? QStringLiteral("Quedan ") + QString::number(f.stockActual) : QStringLiteral("Sin stock"));
    return partes.join(QStringLiteral(" · "));
}

StockFaltanteScreen::StockFaltanteScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container)
{
    setObjectName(QStringLiteral("stockFaltanteScreen"));

    _caras = new QStackedWidget;

    // Failed: the reason, where the report would be; the refresh button tries again.
    _fallo = new QWidget(_caras);
    auto* columnaFallo = new QVBoxLayout(_fallo);
    columnaFallo->setContentsMargins(24, 80, 24, 24);
    auto* fallo = textoCentrado(QStringLiteral("No pudimos cargar el informe."), AppTheme::font(15), _fallo);
    fallo->setObjectName(QStringLiteral("informeFallo"));
    columnaFallo->addWidget(fallo);
    columnaFallo->addStretch();

    // Nothing missing.
    _vacio = new QWidget(_caras);
    auto* columnaVacio = new QVBoxLayout(_vacio);
    columnaVacio->setContentsMargins(24, 40, 24, 24);
    columnaVacio->setSpacing(0);
    auto* icono = new QLabel(_vacio);
    icono->setPixmap(materialPixmap(QStringLiteral("inventory"), 56, QColor::fromRgba(AppColors::green)));
    icono->setAlignment(Qt::AlignCenter);
    columnaVacio->addWidget(icono);
    columnaVacio->addSpacing(12);
    auto* nada = textoCentrado(QStringLiteral("No falta nada"), AppTheme::font(18, QFont::Bold), _vacio);
    nada->setObjectName(QStringLiteral("informeVacio"));
    columnaVacio->addWidget(nada);
    columnaVacio->addSpacing(4);
    auto* consejo = textoCentrado(QStringLiteral("Para que un producto avise, cargale el stock mínimo en su ficha."),
                                  AppTheme::font(14), _vacio);
    aplicarTono(consejo, Tono::pizarra);
    columnaVacio->addWidget(consejo);
    columnaVacio->addStretch();

    // The report: the summary, then the rows.
    _informe = new QWidget(_caras);
    auto* columna = new QVBoxLayout(_informe);
    columna->setContentsMargins(16, 16, 16, 24);
    columna->setSpacing(12);
    // The two pills go on to a second line when the window is narrow.
    auto* resumen = new QWidget(_informe);
    resumen->setObjectName(QStringLiteral("faltantesResumen"));
    auto* pastillas = new FilaFluida(8, 8, resumen);
    pastillas->setContentsMargins(0, 0, 0, 0);
    _sinStock = chip(Tono::rojo, "resumenSinStock", resumen);
    _enElMinimo = chip(Tono::ambar, "resumenEnElMinimo", resumen);
    pastillas->addWidget(_sinStock);
    pastillas->addWidget(_enElMinimo);
    columna->addWidget(resumen);
    _modelo = new ModeloDeFilas<FaltanteModel>([](const FaltanteModel& f) { return f.descripcion; }, this);
    _lista = new ListaDeFilas(_informe);
    _lista->setObjectName(QStringLiteral("faltantesLista"));
    _lista->setModel(_modelo);
    _lista->setItemDelegate(new FilaDelegate(_lista));
    // The card ends with its last row; a long report scrolls inside it.
    _lista->setAltoAlContenido();
    columna->addWidget(_lista, 1);
    columna->addStretch();
    connect(_lista, &ListaDeFilas::filaElegida, this, &StockFaltanteScreen::_abrir);
    // Back on top, the rows have the keyboard again.
    setFocusProxy(_lista);

    // _mostrar selects these faces by pointer, so the order in which they are added does not
    // matter to it.
    _caras->addWidget(_fallo);
    _caras->addWidget(_vacio);
    _caras->addWidget(_informe);
    // The width limit goes around the faces, inside the VistaDeDatos, so it applies to failure,
    // empty message and report alike.
    _vista = new VistaDeDatos(angosto(_caras));

    auto* actualizar = crearBotonDeBarra(QStringLiteral("refresh"), QStringLiteral("Actualizar"), QStringLiteral("actualizarButton"));
    _guardar = crearBotonDeBarra(QStringLiteral("download"), QStringLiteral("Guardar como planilla"),
                                 QStringLiteral("guardarPlanillaButton"));
    // Hidden until _mostrar has a report with rows to save.
    _guardar->hide();
    connect(actualizar, &QToolButton::clicked, this, [this] { _container.refresh(faltantesProvider); });
    connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, actualizar, &QToolButton::click);
    connect(_guardar, &QToolButton::clicked, this, [this] {
        // Saves the report last received, the one behind the rows on screen. It is empty until the
        // first report arrives.
        if (_mostrado)
            _exportar(*_mostrado);
    });

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(new PaginaPropia(container, {.title = QStringLiteral("Stock faltante"), .body = _vista, .actions = {actualizar, _guardar}}, this));

    // Watching keeps the report alive; closing the screen lets it go, so the next visit reads it again.
    _suscripcion = container.listen(faltantesProvider, this, [this] { _mostrar(); });
    // Shows the provider's present state at once, whether that is loading or a report already
    // there.
    _mostrar();
}

// Maps the provider's state to what is visible, including the save button, which is offered only
// for a report with rows. The early returns leave the model untouched, so old rows may remain in
// it behind another face.
void StockFaltanteScreen::_mostrar()
{
    const auto estado = _container.read(faltantesProvider)->state();
    // Tested before the value, so a state that carries both an error and an earlier report shows
    // the failure.
    if (estado.hasError()) {
        _vista->mostrarContenido();
        _caras->setCurrentWidget(_fallo);
        _guardar->hide();
        return;
    }
    if (!estado.hasValue()) {
        _vista->mostrarCargando();
        _guardar->hide();
        return;
    }
    const FaltantesModel& informe = *estado.value;
    // A copy, because informe refers into the local estado, which ends with this method.
    _mostrado = informe;
    _vista->mostrarContenido();
    _guardar->setVisible(!informe.data.isEmpty());
    if (informe.data.isEmpty()) {
        _caras->setCurrentWidget(_vacio);
        return;
    }
    _sinStock->setText(QStringLiteral("Sin stock: ") + QString::number(informe.sinStock));
    // The second pill counts the rows outside sinStock: 7 rows with sinStock 3 give "En el mínimo:
    // 4".
    _enElMinimo->setText(QStringLiteral("En el mínimo: ") + QString::number(informe.data.size() - informe.sinStock));
    _modelo->poner(informe.data);
    _caras->setCurrentWidget(_informe);
    // The rows arrive after the screen opened: the first ones shown take the keyboard.
    if (!_enfocado && Navigator::of(this) && Navigator::of(this)->isOnTop(this)) {
        // Done once, so a later refresh does not pull the focus away from where the user put it.
        // If another screen is on top, the flag stays false and the next report tries again.
        _enfocado = true;
        _lista->setFocus();
    }
}

// Writes the given report through the file dialog and tells the user where it went or why it
// failed. The screen may close while guardar runs, so self is checked before each message.
void StockFaltanteScreen::_exportar(const FaltantesModel& informe)
{
    QPointer<StockFaltanteScreen> self(this);
    try {
        // The CSV text is complete before guardar starts, so a report that arrives while it runs
        // does not alter what is saved.
        const auto ruta = _container.read(dialogoDeArchivosProvider)
                              ->guardar(this, QStringLiteral("Guardar informe de stock faltante"),
                                        QStringLiteral("stock_faltante.csv"), informe.aCsv().toUtf8());
        if (ruta && self)
            SnackBar::show(this, QStringLiteral("Guardado en ") + *ruta);
    } catch (const std::exception& e) {
        if (self)
            SnackBar::show(this, QStringLiteral("No se pudo guardar: ") + QString::fromUtf8(e.what()));
    }
}

// Ignores a row outside the model, so at(fila) always gets a valid index. Without a Navigator
// nothing opens.
void StockFaltanteScreen::_abrir(int fila)
{
    if (fila < 0 || fila >= _modelo->rowCount())
        return;
    if (Navigator* nav = Navigator::of(this))
        nav->push(new ArticuloDetailScreen(_container, _modelo->at(fila).id));
}
