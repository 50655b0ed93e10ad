#pragma once

#include <QDialog>
#include <optional>

class AppTextField;
class FormaPagoSelector;
class QLabel;

// A payment on a current account, as asked for: method, cents and the trimmed note (none when empty).
struct PagoCtaCte {
    QString formaPago;
    qint64 monto = 0;
    std::optional<QString> nota;
};

// "Registrar pago": asks for a payment of at most `saldo` cents and hands it back without sending it.
class PagoCtaCteDialog : public QDialog {
    Q_OBJECT
public:
    explicit PagoCtaCteDialog(qint64 saldo, QWidget* parent = nullptr);

    // Set once "Registrar" accepted the amount.
    std::optional<PagoCtaCte> resultado() const { return _resultado; }
    QString error() const;

private:
    void _confirmar();

    qint64 _saldo;
    QString _formaPago = QStringLiteral("efectivo");
    AppTextField* _monto;
    AppTextField* _nota;
    FormaPagoSelector* _selector;
    QLabel* _error;
    std::optional<PagoCtaCte> _resultado;
};
