#pragma once

#include "models/remito_model.h"

#include <QDialog>
#include <optional>

class AppTextField;

// The quantity of one article of a document form: titled with the article, pre-filled with the
// line's quantity (or 1). "Agregar" closes it with a new line only for a whole number above zero;
// anything else stays in the field with its error.
class ItemCantidadDialog : public QDialog {
    Q_OBJECT
public:
    ItemCantidadDialog(ArticuloModel articulo, std::optional<ItemCantidadDraft> linea, QWidget* parent = nullptr);

    // The line it closed with; none when cancelled or dismissed.
    const std::optional<ItemCantidadDraft>& resultado() const { return _resultado; }
    AppTextField* campo() const { return _cantidad; }

    static inline const QString kCantidadInvalida = QStringLiteral("Ingresá una cantidad entera mayor que cero.");

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _confirmar();

    ArticuloModel _articulo;
    AppTextField* _cantidad;
    std::optional<ItemCantidadDraft> _resultado;
};
