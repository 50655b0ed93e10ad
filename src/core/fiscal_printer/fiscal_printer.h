#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <string>

// A fiscal printer model the business settings may name.
struct ModeloImpresoraFiscal {
    QString clave;
    QString nombre;
};

// Supported models in the order the settings offer them.
extern const QList<ModeloImpresoraFiscal> modelosImpresoraFiscal;

// What the sale screen hands to a driver when it prints.
struct FiscalPrinterConfig {
    QString marca;
    QString puerto;
    std::optional<qint64> baudRate;
};

// Raised by every driver while no model is supported; the text is shown to the cashier.
class FiscalPrinterNoImplementadoException : public std::exception {
public:
    explicit FiscalPrinterNoImplementadoException(const QString& modelo);

    const QString& modelo() const noexcept { return modelo_; }
    QString mensaje() const { return QString::fromStdString(mensaje_); }
    const char* what() const noexcept override { return mensaje_.c_str(); } // UTF-8

private:
    QString modelo_;
    std::string mensaje_;
};

class FiscalPrinterDriver {
public:
    virtual ~FiscalPrinterDriver() = default;
    // Prints the ticket of a sale; fails by throwing.
    virtual QCoro::Task<void> imprimirTicket(const FiscalPrinterConfig& config) = 0;
};

// The driver for a model key; a key outside the list (e.g. stored by a newer version) names itself.
std::unique_ptr<FiscalPrinterDriver> driverParaMarca(const QString& clave);
