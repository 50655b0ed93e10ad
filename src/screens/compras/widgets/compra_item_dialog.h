#pragma once

#include "models/compra_item_draft.h"

#include <QDialog>
#include <optional>

class AppTextField;

// A purchase line: how many units of the article and at what unit cost. "Agregar" accepts only a
// whole quantity of at least 1 and a cost above zero once rounded to cents; otherwise the field
// says why and the dialog stays open.
class CompraItemDialog : public QDialog {
    Q_OBJECT
public:
    CompraItemDialog(ArticuloModel articulo, std::optional<CompraItemDraft> linea, QWidget* parent = nullptr);

    std::optional<CompraItemDraft> resultado() const { return _resultado; }

    // A typed quantity: trimmed, a whole number of at least 1; none otherwise.
    static std::optional<qint64> leerCantidad(const QString& texto);
    // A typed unit cost in cents (a comma is a decimal point, rounded half away from zero); none
    // when unreadable, or when it comes to zero or less.
    static std::optional<qint64> leerPrecio(const QString& texto);

    static inline const QString kCantidadInvalida = QStringLiteral("Ingresá una cantidad entera mayor a 0.");
    static inline const QString kPrecioInvalido = QStringLiteral("Ingresá un precio mayor a $0.00.");

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _confirmar();

    ArticuloModel _articulo;
    AppTextField* _cantidadController;
    AppTextField* _precioController;
    std::optional<CompraItemDraft> _resultado;
};
