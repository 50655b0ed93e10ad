#pragma once

#include <QDateTime>
#include <QWidget>

class QLabel;
class QToolButton;

// The month row of the reports and the commissions: a chevron back, "marzo 2026", a chevron
// forward. It only asks; the owner assigns the month and shows it with setMes.
class SelectorDeMes : public QWidget {
    Q_OBJECT
public:
    explicit SelectorDeMes(QWidget* parent = nullptr);

    void setMes(const QDateTime& mes);
    QString texto() const;

signals:
    void anteriorPedido();
    void siguientePedido();

private:
    QLabel* _mes;
};
