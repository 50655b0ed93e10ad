#pragma once

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;

// The kind of keyboard a field asks for.
enum class TecladoTipo { texto, email, numero, telefono, url };

// The outlined, single-line text field of the forms, with a floating label, an optional
// button at its end and an error text under it (at most three lines) or else a help line.
class AppTextField : public QWidget {
    Q_OBJECT
public:
    struct Options {
        // Every member has a default, so designated initializers may leave any out.
        QString label = {};
        bool oculto = false;
        std::optional<TecladoTipo> teclado = {};
        QStringList autofillHints = {};
        std::function<void(const QString&)> onSubmitted = {};
        QAbstractButton* suffix = nullptr; // taken over by the field
        QString errorText = {};
        // A help line under the field, shown while it has no error.
        QString ayuda = {};
        // Written before the input ("$ ") while the label floats above it.
        QString prefijo = {};
    };

    explicit AppTextField(Options options, QWidget* parent = nullptr);

    // The text input itself (the screen reads and writes its text).
    QLineEdit* lineEdit() const { return _edit; }
    QString text() const { return _edit->text(); }
    void setText(const QString& text) { _edit->setText(text); }

    QString label() const { return _label; }
    void setOculto(bool oculto);
    bool oculto() const { return _edit->echoMode() != QLineEdit::Normal; }
    void setErrorText(const QString& text);
    QString errorText() const { return _errorText; }
    // The error text as shown: cut after three lines.
    QString shownErrorText() const;
    QAbstractButton* suffix() const { return _suffix; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    class Frame;
    void updateError();
    void applyColors();
    void updatePrefix();

    Frame* _frame;
    QLineEdit* _edit;
    QPointer<QAbstractButton> _suffix;
    QLabel* _error;
    QLabel* _ayuda;
    QLabel* _prefijo = nullptr;
    QString _label;
    QString _errorText;
};
