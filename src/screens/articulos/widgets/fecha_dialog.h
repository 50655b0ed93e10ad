#pragma once

#include <QDate>
#include <QDialog>

class QCalendarWidget;

// A date picker: a month calendar limited to [minima, maxima], opened on `inicial`.
class FechaDialog : public QDialog {
    Q_OBJECT
public:
    FechaDialog(const QString& titulo, QDate inicial, QDate minima, QDate maxima, QWidget* parent = nullptr);

    QDate fecha() const;
    QCalendarWidget* calendario() const { return _calendario; }

private:
    QCalendarWidget* _calendario;
};
