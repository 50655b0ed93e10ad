#pragma once

#include "core/state/provider.h"
#include "core/widgets/app_text_field.h"
#include "models/cliente_model.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <optional>

class AccionOcupada;
class ErroresDeCampos;
class PrimaryButton;
class QCheckBox;
class QComboBox;

// Creates a customer ("Nuevo cliente"; also without a connection, stored here and queued) or edits
// the one given ("Editar cliente"). Closes itself after a save.
class ClienteFormScreen : public QWidget {
    Q_OBJECT
public:
    ClienteFormScreen(ProviderContainer& container, std::optional<ClienteModel> cliente = std::nullopt,
                      QWidget* parent = nullptr);

    // A discount as typed: empty is 0; nothing unless it is a whole number from 0 to 100.
    static std::optional<qint64> leerDescuento(const QString& texto);

private:
    QCoro::Task<void> _guardar();
    AppTextField* _crearCampo(const QString& clave, const QString& label, std::optional<TecladoTipo> teclado,
                              const QString& ayuda = {}, const QString& prefijo = {});

    ProviderContainer& _container;
    const std::optional<ClienteModel> _cliente;
    // The new customer's id, made once for the form: every retry of "Guardar" names the same one.
    const QString _idNuevo;
    AccionOcupada* _guardando;
    ErroresDeCampos* _errores;
    AppTextField* _nombre;
    AppTextField* _dniCuit;
    QComboBox* _condicionIva;
    AppTextField* _direccion;
    AppTextField* _telefono;
    AppTextField* _email;
    AppTextField* _zona;
    AppTextField* _descuento;
    AppTextField* _limite;
    QCheckBox* _activo = nullptr;
    PrimaryButton* _guardarBoton;
};
