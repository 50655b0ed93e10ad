#pragma once

#include "screens/register/tenant_registration_data.h"

#include <QComboBox>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;

// The outlined choice of the VAT condition, "Condición frente al IVA", with an error text under it.
class CondicionIvaDropdown : public QWidget {
    Q_OBJECT
public:
    CondicionIvaDropdown(std::optional<CondicionIva> value, std::function<void(CondicionIva)> onChanged,
                         QString errorText = {}, QWidget* parent = nullptr);

    std::optional<CondicionIva> value() const;
    void setValue(std::optional<CondicionIva> value);
    void setErrorText(const QString& text);
    QString errorText() const { return _errorText; }
    QComboBox* comboBox() const;

private:
    class Combo;
    Combo* _combo;
    QLabel* _error;
    QString _errorText;
    std::function<void(CondicionIva)> _onChanged;
};
