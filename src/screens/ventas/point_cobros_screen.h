#pragma once

#include "core/state/provider.h"
#include "models/point_cobro_model.h"

#include <QStyledItemDelegate>
#include <QWidget>
#include <optional>

class ListaDeFilas;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
template <class T>
class ModeloDeFilas;

// "Cobros con Point": the card charges recorded for the shop's Point terminals, page by page, by
// state or only the approved ones that no sale records. Every load is numbered; only the answer
// of the latest one counts. Nothing is kept between visits.
class PointCobrosScreen : public QWidget {
    Q_OBJECT
public:
    explicit PointCobrosScreen(ProviderContainer& container, QWidget* parent = nullptr);

    // The chips, in order: key (none for all) and label.
    static const QList<QPair<std::optional<QString>, QString>>& filtros();

    const QList<PointCobroModel>& cobros() const { return _cobros; }

private:
    QCoro::Task<void> _cargar(bool reiniciar = true);
    void _elegirFiltro(std::optional<QString> clave);
    void _mostrar();

    ProviderContainer& _container;
    QList<PointCobroModel> _cobros;
    std::optional<QString> _filtro;
    int _paginaActual = 0;
    bool _hayMas = false;
    bool _cargando = true;
    bool _fallo = false;
    int _pedido = 0;

    QList<QPushButton*> _chips;
    QStackedWidget* _caras;
    QWidget* _vacia;
    QPushButton* _reintentarVacia;
    ModeloDeFilas<PointCobroModel>* _modelo;
    ListaDeFilas* _lista;
    QWidget* _pie;
    QWidget* _pieProgreso;
    QPushButton* _pieBoton;
};

// The row of one charge: state icon and label, amount, date and user, the sale it belongs to and
// the Mercado Pago payment.
class PointCobroItem : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    struct Estado {
        QString icono;
        QRgb color;
        QString etiqueta;
    };
    static Estado estado(const QString& clave);
    static QString titulo(const PointCobroModel& c);
    // The subtitle lines: date and user, the sale, and the payment when there is one.
    static QStringList lineas(const PointCobroModel& c);

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
