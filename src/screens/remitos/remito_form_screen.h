#pragma once

#include "core/state/provider.h"
#include "models/cliente_model.h"
#include "models/remito_model.h"

#include <QList>
#include <QWidget>
#include <optional>

class AccionOcupada;
class ArticuloSearchField;
class ClienteSelectorField;
class PrimaryButton;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

// "Nuevo remito": an optional customer and articles with whole quantities, then one confirmed
// save that creates the note on the server (its stock leaves at once). Closes itself when saved;
// leaving it discards what was typed.
class RemitoFormScreen : public QWidget {
    Q_OBJECT
public:
    explicit RemitoFormScreen(ProviderContainer& container, QWidget* parent = nullptr);

    const QList<ItemCantidadDraft>& lineas() const { return _lineas; }
    // The estimate shown: price in force × quantity over the lines, in cents.
    qint64 total() const;

    static inline const QString kConfirmacion =
        QStringLiteral("Al generar el remito la mercadería se descuenta del stock de inmediato, aunque todavía no se "
                       "haya cobrado.");

private:
    QCoro::Task<void> _agregarArticulo(ArticuloModel articulo);
    QCoro::Task<void> _editarItem(int index);
    QCoro::Task<void> _guardar();
    void _mostrarLineas();

    ProviderContainer& _container;
    QList<ItemCantidadDraft> _lineas;
    std::optional<ClienteModel> _cliente;
    AccionOcupada* _ocupada;
    ClienteSelectorField* _clienteField;
    ArticuloSearchField* _buscador;
    QStackedWidget* _caras;
    QWidget* _filas;
    QVBoxLayout* _columnaFilas;
    QLabel* _total;
    PrimaryButton* _generar;
};
