#pragma once

#include <QDialog>
#include <optional>

class AppTextField;
class QLabel;
class QPushButton;
class QWidget;

// "Pago en efectivo": how much cash the customer hands over and the change. Accepted ("Confirmar",
// or Enter in the field) only while the cash covers the total; rejected otherwise.
class EfectivoPagoDialog : public QDialog {
    Q_OBJECT
public:
    explicit EfectivoPagoDialog(qint64 total, QWidget* parent = nullptr);

    qint64 total() const { return _total; }
    // The typed cash in cents; nothing while the text is no amount (empty, a lone separator).
    std::optional<qint64> montoPagado() const { return _montoPagado; }
    std::optional<qint64> vuelto() const;
    bool suficiente() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void alCambiar(const QString& texto);
    void confirmar();

    qint64 _total;
    std::optional<qint64> _montoPagado;
    AppTextField* _campo;
    QWidget* _filaVuelto;
    QLabel* _vuelto;
    QLabel* _faltante;
    QPushButton* _confirmar;
};
