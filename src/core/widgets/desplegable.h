#pragma once

#include <QComboBox>

// The drop-down of the light forms: the app style sheet's box, with the drop-down arrow drawn
// at its end (the sheet draws none).
class Desplegable : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent* event) override;
};
