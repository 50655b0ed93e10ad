#pragma once

#include <QPushButton>
#include <QWidget>
#include <functional>

class QLabel;

// A line, "o", and another line: between the password form and the browser sign-in.
class LoginDivider : public QWidget {
    Q_OBJECT
public:
    explicit LoginDivider(QWidget* parent = nullptr);
};

// "Continuar con Google": full width, outlined; disabled without an action.
class LoginGoogleButton : public QPushButton {
    Q_OBJECT
public:
    explicit LoginGoogleButton(std::function<void()> onPressed, QWidget* parent = nullptr);
    void setOnPressed(std::function<void()> onPressed);

private:
    std::function<void()> _onPressed;
};

// The title of a sign-in form: white "PT Sans" 24.
QLabel* tituloDeFormulario(const QString& text, QWidget* parent);
// A secondary text on the dark forms (lavender), wrapping.
QLabel* textoSecundario(const QString& text, qreal size, QWidget* parent);
// A borderless text button of the dark forms.
QPushButton* botonDeTexto(const QString& text, const QString& objectName, QWidget* parent);
