#pragma once

#include <QCheckBox>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class UrlOpener;

// "Leí y acepto el contrato de uso.": a checkbox, a link that opens the contract page in the
// browser, and an error text under them.
class ContratoCheckbox : public QWidget {
    Q_OBJECT
public:
    ContratoCheckbox(bool value, std::function<void(bool)> onChanged, QString errorText,
                     std::shared_ptr<UrlOpener> opener, QWidget* parent = nullptr);

    QCheckBox* checkBox() const { return _box; }
    QLabel* textLabel() const { return _texto; }
    void setValue(bool value);
    void setErrorText(const QString& text);
    QString errorText() const { return _errorText; }

    // Opens the contract page; whether it opened is not examined.
    void _abrir();

private:
    class Box;
    QCheckBox* _box;
    QLabel* _texto;
    QLabel* _error;
    QString _errorText;
    std::function<void(bool)> _onChanged;
    std::shared_ptr<UrlOpener> _opener;
};
