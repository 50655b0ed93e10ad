#pragma once

#include "core/state/provider.h"
#include "core/widgets/app_text_field.h"
#include "models/proveedor_model.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class AccionOcupada;
class AppTextField;
class ErroresDeCampos;
class PrimaryButton;
class QCheckBox;

// Creates a supplier ("Nuevo proveedor") or edits the one given ("Editar proveedor"). Closes itself
// after a save; a refused save keeps what was typed and shows the server's reasons under the inputs.
class ProveedorFormScreen : public QWidget {
    Q_OBJECT
public:
    ProveedorFormScreen(ProviderContainer& container, std::optional<ProveedorModel> proveedor = std::nullopt,
                        QWidget* parent = nullptr);

private:
    bool _esEdicion() const { return _proveedor.has_value(); }
    QCoro::Task<void> _guardar();
    AppTextField* _crearCampo(const QString& clave, const QString& label, std::optional<TecladoTipo> teclado,
                              const std::optional<QString>& valor);

    ProviderContainer& _container;
    const std::optional<ProveedorModel> _proveedor;
    AccionOcupada* _guardando;
    ErroresDeCampos* _errores;
    AppTextField* _nombreController;
    AppTextField* _cuitController;
    AppTextField* _contactoController;
    AppTextField* _direccionController;
    AppTextField* _telefonoController;
    AppTextField* _emailController;
    QCheckBox* _activo = nullptr;
    PrimaryButton* _guardarBoton;
};
