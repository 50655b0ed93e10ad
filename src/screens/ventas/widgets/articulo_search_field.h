#pragma once

#include "models/articulo_model.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <chrono>
#include <functional>

class BusquedaDiferida;
class CampoBusqueda;
class ProviderContainer;
class QLineEdit;
class ListaDeFilas;
template <class T>
class ModeloDeFilas;

// The article picker of the sale and document forms: type or scan, pause (or Enter), pick a
// match; the article is handed over once and the field is empty again.
class ArticuloSearchField : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::function<void(const ArticuloModel&)> onSelected;
        // The result box yields to the height left to the field.
        bool compacto = false;
        // The input takes the focus back after every pick; otherwise the focus is dropped.
        bool retenerFoco = false;
    };

    ArticuloSearchField(ProviderContainer& container, Options options, QWidget* parent = nullptr);

    QLineEdit* input() const;
    const QList<ArticuloModel>& resultados() const;
    bool ocupado() const;
    // The pause after the last keystroke before searching (350 ms; shorter in tests).
    void setDebounce(std::chrono::milliseconds pausa);

    // "$12.50", "$12.50 → $9.99", then " · stock: 7" when the stock is known.
    static QString lineaPrecio(const ArticuloModel& articulo);

private:
    // Searches and shows the answer; false when the answer was dropped (the field's text
    // changed or a newer search started meanwhile, or the field is gone).
    QCoro::Task<bool> _buscar(QString text);
    QCoro::Task<void> _agregarPrimero(QString text);
    void _seleccionar(const ArticuloModel& articulo);
    QCoro::Task<void> _buscarSolo(QString text);
    // Awaits work started from the event loop; its failure is shown, never thrown further.
    void _mostrarResultados(QList<ArticuloModel> resultados);

    ProviderContainer& _container;
    Options _options;
    CampoBusqueda* _input;
    ListaDeFilas* _lista;
    // The matches themselves: the list paints the rows in view, a whole catalogue costs no more.
    ModeloDeFilas<ArticuloModel>* _modelo;
    BusquedaDiferida* _busqueda;
};
