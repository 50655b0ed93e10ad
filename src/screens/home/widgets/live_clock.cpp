/*
 * Shows Argentina's date and time in two labels and refreshes them from a one-second timer. Each
 * tick asks the injected clock for the instant, shifts it to UTC−3 and formats it; the shifted
 * value is also kept for horaMostrada. The static helpers do the conversion and the formatting
 * without touching the widget.
 */
#include "screens/home/widgets/live_clock.h"

#include "core/theme/app_theme.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Argentina keeps UTC−3 with no daylight saving.
constexpr qint64 kDesfaseArgentina = -10800;
} // namespace

LiveClock::LiveClock(int textSize, Qt::Alignment alignment, Reloj reloj, QWidget* parent)
    : QWidget(parent), _reloj(reloj ? std::move(reloj) : Reloj(&QDateTime::currentDateTimeUtc))
{
    setObjectName(QStringLiteral("liveClock"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _fecha = new QLabel(this);
    _fecha->setObjectName(QStringLiteral("liveClockFecha"));
    _hora = new QLabel(this);
    _hora->setObjectName(QStringLiteral("liveClockHora"));
    for (QLabel* l : {_fecha, _hora}) {
        l->setAlignment((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
        column->addWidget(l);
    }
    setTextSize(textSize);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    // Shown once before the timer starts: the first tick comes a second later, and the labels
    // would be blank until then.
    _horaMostrada = _horaArgentina();
    _mostrar();
    _timer = new QTimer(this);
    _timer->setObjectName(QStringLiteral("liveClockTimer"));
    _timer->setInterval(1000);
    connect(_timer, &QTimer::timeout, this, [this] {
        // Reads the clock afresh instead of adding a second, so late or missed ticks do not add up
        // to a wrong time.
        _horaMostrada = _horaArgentina();
        _mostrar();
    });
    _timer->start();
}

LiveClock::~LiveClock()
{
    _timer->stop();
}

void LiveClock::setTextSize(int size)
{
    for (QLabel* l : {_fecha, _hora})
        l->setFont(AppTheme::font(size));
}

void LiveClock::setTextColor(const QColor& color)
{
    // A style sheet rule outranks the palette, so the colour goes in as a rule of the labels' own.
    const QString regla = QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb));
    for (QLabel* l : {_fecha, _hora})
        l->setStyleSheet(regla);
}

QDateTime LiveClock::aHoraArgentina(const QDateTime& instante)
{
    // The fields move but the value stays marked as UTC: 01:30 on the 5th becomes 22:30 on the
    // 4th. Passing the result in again would shift it twice.
    return instante.toUTC().addSecs(kDesfaseArgentina);
}

QString LiveClock::fechaDe(const QDateTime& hora)
{
    static const QString dias[] = {QStringLiteral("Lunes"),  QStringLiteral("Martes"), QStringLiteral("Miércoles"),
                                   QStringLiteral("Jueves"), QStringLiteral("Viernes"), QStringLiteral("Sábado"),
                                   QStringLiteral("Domingo")};
    const QDate d = hora.date();
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, hence the minus one below; an invalid date
    // gives 0, which would index before the array.
    if (!d.isValid())
        return {};
    return QStringLiteral("%1, %2/%3/%4")
        .arg(dias[d.dayOfWeek() - 1], _dosDigitos(d.day()), _dosDigitos(d.month()), QString::number(d.year()));
}

QString LiveClock::horaDe(const QDateTime& hora)
{
    const QTime t = hora.time();
    if (!t.isValid())
        return {};
    return QStringLiteral("%1:%2:%3").arg(_dosDigitos(t.hour()), _dosDigitos(t.minute()), _dosDigitos(t.second()));
}

QDateTime LiveClock::_horaArgentina() const
{
    return aHoraArgentina(_reloj());
}

void LiveClock::_mostrar()
{
    _fecha->setText(fechaDe(_horaMostrada));
    _hora->setText(horaDe(_horaMostrada));
}

QString LiveClock::_dosDigitos(int n)
{
    // Pads to width 2 in base 10 with zeros, so 7 becomes 07.
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}
