#pragma once

#include "models/cliente_model.h"

#include <QCoroTask>
#include <QDialog>
#include <optional>

class AppTextField;
class CircularProgress;
class ProviderContainer;
class QPushButton;

// "Nuevo cliente": a name and an optional phone. Accepted with the created customer, which may
// be one stored locally and queued when the server gave no answer.
class NuevoClienteDialog : public QDialog {
    Q_OBJECT
public:
    explicit NuevoClienteDialog(ProviderContainer& container, QWidget* parent = nullptr);

    const std::optional<ClienteModel>& creado() const { return _creado; }
    bool guardando() const { return _guardando; }

    // Escape, like "Cancelar", does nothing while the customer is being created.
    void reject() override;

private:
    QCoro::Task<void> _guardar();
    void _setGuardando(bool guardando);

    ProviderContainer& _container;
    AppTextField* _nombre;
    AppTextField* _telefono;
    QPushButton* _guardarBoton;
    QPushButton* _cancelarBoton;
    CircularProgress* _progreso;
    bool _guardando = false;
    // Made once for the dialog: every retry of "Guardar" names the same customer.
    const QString _id;
    std::optional<ClienteModel> _creado;
};
