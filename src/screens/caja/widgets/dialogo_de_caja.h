#pragma once

#include "core/widgets/app_text_field.h"

#include <QAbstractButton>

#include <QDialog>

class QPushButton;
class QVBoxLayout;

// What the cash dialogs share: a title, a column of content, "Cancelar" and the confirming button,
// which is always enabled. Enter in any field confirms; a bad amount leaves the dialog open as it was,
// saying why only when it has a thousands point.
class DialogoDeCaja : public QDialog {
    Q_OBJECT
public:
    DialogoDeCaja(const QString& titulo, const QString& confirmar, QWidget* parent);

protected:
    // The content, between the title and the buttons.
    QVBoxLayout* contenido() const { return _contenido; }
    // An amount field with "$ " before it.
    AppTextField* campoDeMonto(const QString& etiqueta, const char* nombre);
    AppTextField* campoDeTexto(const QString& etiqueta, const char* nombre, const QString& ayuda = {});
    // The amount of a field in cents (see montoDeCaja).
    std::optional<qint64> leerMonto(AppTextField* campo, bool admiteCero);
    // A grey line of the content.
    void nota(const QString& texto, const char* nombre);
    // Called by the confirming button and by Enter.
    virtual void confirmar() = 0;
    // Where the focus goes when the dialog shows.
    void enfocarAlAbrir(QWidget* campo) { _primero = campo; }
    void showEvent(QShowEvent* event) override;

private:
    QVBoxLayout* _contenido;
    QWidget* _primero = nullptr;
};
