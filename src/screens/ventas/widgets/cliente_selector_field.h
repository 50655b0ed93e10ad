#pragma once

#include "models/cliente_model.h"

#include <QWidget>
#include <functional>
#include <optional>

class AppTextField;
class ProviderContainer;

// The customer picker of the sale and document forms. Shows the customer the embedding screen
// passes (or the final consumer); a click opens the search dialog, which answers through
// `onChanged` (nothing for the final consumer).
class ClienteSelectorField : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(const std::optional<ClienteModel>&)>;

    ClienteSelectorField(ProviderContainer& container, std::optional<ClienteModel> cliente, OnChanged onChanged,
                         QWidget* parent = nullptr);

    // The embedding screen shows the field again with the customer it now holds.
    void setCliente(std::optional<ClienteModel> cliente);
    const std::optional<ClienteModel>& cliente() const { return _cliente; }
    QString textoMostrado() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _elegir();
    void _mostrar();

    ProviderContainer& _container;
    std::optional<ClienteModel> _cliente;
    OnChanged _onChanged;
    AppTextField* _campo;
};
