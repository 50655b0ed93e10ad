/*
 * Wraps a calendar widget in a dialog with a heading and two buttons. The calendar itself holds
 * the chosen date and fecha() reads it from there, so the dialog keeps no copy. It also means that
 * fecha() answers after a cancel too: callers must look at how the dialog closed before using it.
 */
#include "screens/articulos/widgets/fecha_dialog.h"

#include "core/theme/app_theme.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

FechaDialog::FechaDialog(const QString& titulo, QDate inicial, QDate minima, QDate maxima, QWidget* parent)
    : QDialog(parent), _calendario(new QCalendarWidget(this))
{
    setObjectName(QStringLiteral("fechaDialog"));
    setWindowTitle(titulo);
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(24, 20, 24, 16);
    columna->setSpacing(14);
    auto* encabezado = new QLabel(titulo, this);
    encabezado->setFont(AppTheme::font(20, QFont::DemiBold));
    columna->addWidget(encabezado);

    _calendario->setObjectName(QStringLiteral("fechaCalendario"));
    _calendario->setLocale(QLocale(QLocale::Spanish, QLocale::Argentina));
    // Set after the locale, so weeks start on Monday whatever first day the locale brings.
    _calendario->setFirstDayOfWeek(Qt::Monday);
    _calendario->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    _calendario->setGridVisible(false);
    _calendario->setDateRange(minima, maxima);
    // An initial date outside the range opens on the nearest limit: one before `minima` selects
    // `minima`. qBound() needs `minima` to be no later than `maxima`.
    _calendario->setSelectedDate(qBound(minima, inicial, maxima));
    _calendario->setMinimumSize(320, 260);
    columna->addWidget(_calendario);

    auto* acciones = new QHBoxLayout;
    acciones->addStretch();
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("cancelarButton"));
    cancelar->setProperty("variant", QStringLiteral("text"));
    auto* elegir = new QPushButton(QStringLiteral("Elegir"), this);
    elegir->setObjectName(QStringLiteral("elegirButton"));
    elegir->setProperty("variant", QStringLiteral("filled"));
    // Enter picks the date when the focus is outside the calendar, on the heading's side of the
    // form or on no button.
    elegir->setDefault(true);
    acciones->addWidget(cancelar);
    acciones->addWidget(elegir);
    columna->addLayout(acciones);

    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(elegir, &QPushButton::clicked, this, &QDialog::accept);
    // Enter or a double click on a day picks it.
    connect(_calendario, &QCalendarWidget::activated, this, &QDialog::accept);
    _calendario->setFocus();
}

QDate FechaDialog::fecha() const
{
    return _calendario->selectedDate();
}
