#pragma once

#include <QDialog>
#include <QString>
#include <optional>

class QComboBox;
class QLineEdit;

// What a bulk price update changes: `campo` "precio_venta" or "precio_costo"; `tipo` "porcentaje"
// (`valor` a whole percent) or "monto" (`valor` in cents); negative lowers. Without brand nor
// category it applies to the whole catalogue.
struct ActualizacionMasiva {
    QString campo;
    std::optional<QString> marca;
    std::optional<QString> rubro;
    QString tipo;
    qint64 valor = 0;

    bool operator==(const ActualizacionMasiva&) const = default;
};

// "Actualizar precios masivo": asks for brand, category, price, kind and value. "Aplicar" closes
// it with the update when the value is a whole number other than 0; otherwise it stays open.
class ActualizarPreciosMasivoDialog : public QDialog {
    Q_OBJECT
public:
    explicit ActualizarPreciosMasivoDialog(QWidget* parent = nullptr);

    // The update chosen; none until "Aplicar" accepted a value (and after "Cancelar").
    const std::optional<ActualizacionMasiva>& resultado() const { return _resultado; }

private:
    void _confirmar();

    QLineEdit* _marca;
    QLineEdit* _rubro;
    QComboBox* _campo;
    QComboBox* _tipo;
    QLineEdit* _valor;
    std::optional<ActualizacionMasiva> _resultado;
};
