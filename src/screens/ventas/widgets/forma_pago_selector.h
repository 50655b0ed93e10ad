#pragma once

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

class QPushButton;

// The Spanish label of a payment-method key ("efectivo" → "Efectivo"); an unknown key as it is.
QString etiquetaFormaPago(const QString& clave);

// The picker of one payment method out of the offered keys. It only shows `value`: choosing a
// control calls `onChanged`, and the owner answers with setValue once it has taken the choice.
// Segmented buttons when fewer than four keys are offered, or when not compact and the window is
// at least 700 wide; otherwise a wrapping row of chips.
class FormaPagoSelector : public QWidget {
    Q_OBJECT
public:
    FormaPagoSelector(QString value, std::function<void(const QString&)> onChanged, QStringList opciones,
                      bool compact, QWidget* parent = nullptr);

    QString value() const { return _value; }
    void setValue(const QString& value);
    bool segmentado() const { return _segmentado; }
    // The control of one key (tests and the owner's tab order).
    QPushButton* boton(const QString& clave) const { return _botones.value(clave); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void elegirForma();
    void construir();
    void marcar();
    void elegido(const QString& clave);

    QString _value;
    std::function<void(const QString&)> _onChanged;
    QStringList _opciones;
    bool _compact;
    bool _segmentado = false;
    bool _construido = false;
    QHash<QString, QPushButton*> _botones;
    QPointer<QWidget> _ventanaVigilada;
};
