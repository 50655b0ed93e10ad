#pragma once

#include <QWidget>
#include <functional>

class CompanyTitle;
class OrdavioBrand;
class QScrollArea;
class QToolButton;

// The frame of the sign-in screens, in the dark theme: on windows at least 900 wide the brand
// panel beside the form; on narrower ones the form alone, optionally under the product mark.
class AuthLayout : public QWidget {
    Q_OBJECT
public:
    // Fills `parent` (the screen) when it has no layout yet.
    AuthLayout(QWidget* child, bool mostrarVolver, bool mostrarMarca, QWidget* parent = nullptr);

    // True while the brand panel is shown beside the form.
    bool esAncho() const;
    QToolButton* volverButton() const { return _volver; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void updateLayout();

    bool _mostrarMarca;
    QWidget* _panel;
    QScrollArea* _scroll;
    OrdavioBrand* _marca;
    QWidget* _marcaSpace;
    CompanyTitle* _empresa;
    QWidget* _empresaSpace;
    QToolButton* _volver = nullptr;
};
