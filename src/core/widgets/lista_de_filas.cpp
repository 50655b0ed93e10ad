/*
 * Provides the list used for rows of records, the painting of those rows, and the results area of
 * a search. A click and Enter both end in filaElegida with the row number, so listeners need one
 * handler. The delegate draws the shared background first and its text on top. An event filter
 * joins a search box and its list for the arrow keys, and crearResultadosDeBusqueda puts list,
 * delegate and empty message together.
 */
#include "core/widgets/lista_de_filas.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QStyleOptionViewItem>

ListaDeFilas::ListaDeFilas(QWidget* parent) : QListView(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit filaElegida(index.row());
    });
}

void ListaDeFilas::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        // Returning here keeps the base class from handling the same Enter as well.
        emit filaElegida(currentIndex().row());
        return;
    }
    QListView::keyPressEvent(event);
}

void ListaDeFilas::focusInEvent(QFocusEvent* event)
{
    QListView::focusInEvent(event);
    // Tabbing in lands on a row, so Enter has something to open.
    if (!currentIndex().isValid() && model() && model()->rowCount() > 0)
        setCurrentIndex(model()->index(0, 0));
}

namespace {
// Watches the key presses of both widgets and moves the focus between them. It is a child of the
// list, so _lista stays valid for as long as the filter exists; the box can be destroyed earlier,
// hence the QPointer.
class FlechasEntreCajaYLista : public QObject {
public:
    FlechasEntreCajaYLista(QWidget* caja, ListaDeFilas* lista) : QObject(lista), _caja(caja), _lista(lista)
    {
        caja->installEventFilter(this);
        lista->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (evento->type() != QEvent::KeyPress || !_caja)
            return false;
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        // Without visible rows, Down is left to the box, so the focus does not go to a hidden or
        // empty list.
        const bool hayFilas = _lista->isVisible() && _lista->model() && _lista->model()->rowCount() > 0;
        if (objeto == _caja && tecla == Qt::Key_Down && hayFilas) {
            _lista->setFocus(Qt::TabFocusReason);
            return true;
        }
        // row() is -1 when there is no current row, so that case also goes back to the box. From
        // row 1 the list handles Up itself.
        if (objeto == _lista && tecla == Qt::Key_Up && _lista->currentIndex().row() <= 0) {
            _caja->setFocus(Qt::BacktabFocusReason);
            return true;
        }
        return false;
    }

private:
    QPointer<QWidget> _caja;
    ListaDeFilas* _lista;
};
} // namespace

void enlazarConLaLista(QWidget* caja, ListaDeFilas* lista)
{
    new FlechasEntreCajaYLista(caja, lista);
}

void ListaDeFilas::setAltoAlContenido()
{
    // Takes the height of row 0 for all the rows: 3 rows of 44 with no frame give 132. With no
    // rows the limit is lifted, since QWIDGETSIZE_MAX is Qt's default maximum.
    const auto ajustar = [this] {
        const int filas = model() ? model()->rowCount() : 0;
        setMaximumHeight(filas > 0 ? filas * sizeHintForRow(0) + 2 * frameWidth() : QWIDGETSIZE_MAX);
    };
    // These connections belong to the model in place now; one set later would not adjust the
    // height.
    connect(model(), &QAbstractItemModel::modelReset, this, ajustar);
    connect(model(), &QAbstractItemModel::rowsInserted, this, ajustar);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, ajustar);
    ajustar();
}

void pintarFondoDeFila(QPainter& p, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const QRect r = option.rect;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected))
        p.fillRect(r, AppColors::withOpacity(AppColors::indigo, 0.06));
    // Both states are needed: a chosen row keeps its tint when the list loses the focus, but not
    // the ring.
    if ((option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_Selected)) {
        p.setPen(QPen(QColor::fromRgba(AppColors::indigo), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(r).adjusted(3, 3, -3, -3), 10, 10);
    }
    if (index.row() + 1 < index.model()->rowCount()) {
        p.setPen(QColor::fromRgba(AppColors::border));
        p.drawLine(r.left() + 16, r.bottom(), r.right() - 16, r.bottom());
    }
    p.restore();
}

QSize FilaDeDosLineasDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // A line break in the text makes the row 58 high instead of 44; paint splits on the same
    // character, so the two must stay in step.
    return {0, index.data().toString().contains(QLatin1Char('\n')) ? 58 : 44};
}

void FilaDeDosLineasDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    pintarFondoDeFila(*p, option, index);
    // Splitting an empty text still gives one empty entry, so lineas.first() is valid.
    const QStringList lineas = index.data().toString().split(QLatin1Char('\n'));
    const QRect texto = option.rect.adjusted(16, 8, -16, -8);
    p->save();
    p->setFont(AppTheme::font(15, QFont::DemiBold));
    p->setPen(QColor::fromRgba(AppColors::navy));
    // In a 58-high row the margins leave 42, so mitad is 42 / 2 + 2 = 23: the title gets the upper
    // 23 and the second line the lower 19. A single line gets the full height.
    const int mitad = lineas.size() > 1 ? texto.height() / 2 + 2 : texto.height();
    p->drawText(texto.adjusted(0, 0, 0, mitad - texto.height()), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(p->font()).elidedText(lineas.first(), Qt::ElideRight, texto.width()));
    if (lineas.size() > 1) {
        p->setFont(AppTheme::font(13));
        p->setPen(QColor::fromRgba(AppColors::slate));
        p->drawText(texto.adjusted(0, mitad, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(p->font()).elidedText(lineas.at(1), Qt::ElideRight, texto.width()));
    }
    p->restore();
}

ResultadosDeBusqueda crearResultadosDeBusqueda(QAbstractItemModel* modelo, const QString& prefijo, QWidget* parent)
{
    // The first page added is the one shown, so the message appears until the caller switches area
    // to the list.
    auto* area = new QStackedWidget(parent);
    area->setFixedHeight(280);
    auto* vacio = new QLabel(QStringLiteral("Buscá para ver resultados"), area);
    vacio->setObjectName(prefijo + QStringLiteral("BuscarVacio"));
    vacio->setAlignment(Qt::AlignCenter);
    vacio->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppColors::slate).name()));
    area->addWidget(vacio);
    // The keyboard reaches the rows too (Tab, or Down from the search box); Enter chooses one.
    auto* lista = new ListaDeFilas(area);
    lista->setObjectName(prefijo + QStringLiteral("BuscarResultados"));
    lista->setModel(modelo);
    // Rows of 44 and 58 can be mixed here; with uniform sizes the view would apply one row's
    // height to the others.
    lista->setUniformItemSizes(false);
    // The view does not own its delegate, so the list is made its parent.
    lista->setItemDelegate(new FilaDeDosLineasDelegate(lista));
    lista->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    area->addWidget(lista);
    return {area, lista};
}
