#pragma once

#include "core/state/async_value.h"

#include <QFrame>
#include <QStackedWidget>

class QLabel;

// The three faces of a data screen: a centred spinner while loading, a centred "Error: " with the
// failure's own text, or the content. A reload that keeps its previous value keeps the content.
class VistaDeDatos : public QStackedWidget {
    Q_OBJECT
public:
    explicit VistaDeDatos(QWidget* contenido, QWidget* parent = nullptr);

    void mostrarCargando();
    void mostrarError(const QString& texto);
    void mostrarContenido();

    // Picks the face for a provider's state; true when the content shows (and should be filled).
    template <class T>
    bool mostrar(const AsyncValue<T>& estado)
    {
        if (estado.hasError()) {
            mostrarError(estado.errorMessage());
            return false;
        }
        if (estado.hasValue()) {
            mostrarContenido();
            return true;
        }
        mostrarCargando();
        return false;
    }

    QString textoDeError() const;

private:
    QWidget* _cargando;
    QLabel* _error;
    QWidget* _contenido;
};

// A horizontal rule 1 high, between list rows.
QFrame* crearDivisor(QWidget* parent = nullptr);
