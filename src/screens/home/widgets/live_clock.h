#pragma once

#include <QDateTime>
#include <QWidget>
#include <functional>

class QLabel;
class QTimer;

// Two lines, the date over the time, of Argentina's clock (UTC−3 all year), whatever time zone
// the computer is set to; it ticks every second while it exists.
class LiveClock : public QWidget {
    Q_OBJECT
public:
    // Returns the current instant in UTC; tests pass fixed instants.
    using Reloj = std::function<QDateTime()>;

    explicit LiveClock(int textSize, Qt::Alignment alignment = Qt::AlignRight, Reloj reloj = {},
                       QWidget* parent = nullptr);
    ~LiveClock() override;

    void setTextSize(int size);
    void setTextColor(const QColor& color);

    // The instant shown, as Argentina's calendar fields in a UTC value.
    QDateTime horaMostrada() const { return _horaMostrada; }
    static QDateTime aHoraArgentina(const QDateTime& instante);
    static QString fechaDe(const QDateTime& hora);
    static QString horaDe(const QDateTime& hora);

private:
    QDateTime _horaArgentina() const;
    void _mostrar();
    static QString _dosDigitos(int n);

    Reloj _reloj;
    QDateTime _horaMostrada;
    QLabel* _fecha;
    QLabel* _hora;
    QTimer* _timer;
};
