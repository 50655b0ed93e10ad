/*
 * Shows short texts over the bottom of the window and gives tasks nobody awaits a place to report
 * their failure. `showMessage` sets the text, measures it and starts the timer that hides it;
 * `sinEsperar` wraps a task in a coroutine that turns an exception into such a message.
 */
#include "app/snack_bar.h"

#include "app/main_app.h"
#include "core/state/async_value.h"
#include "core/theme/app_colors.h"

#include <QColor>

SnackBar::SnackBar(QWidget* window) : QLabel(window)
{
    setObjectName(QStringLiteral("snackBar"));
    setWordWrap(true);
    setMargin(14);
    setStyleSheet(QStringLiteral("QLabel#snackBar { background: %1; color: white; border-radius: 12px; font-size: 14px; }")
                      .arg(QColor(AppColors::navy).name()));
    hide();
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, &QWidget::hide);
    // It measures its text before it first shows: polished now, so the text is plain by then.
    ensurePolished();
}

void SnackBar::showMessage(const QString& text, int milliseconds)
{
    setText(text);
    place();
    QLabel::show();
    raise();
    // Restarting the one timer gives a new text its full time, whatever the previous one had left.
    _timer.start(milliseconds);
}

void SnackBar::place()
{
    QWidget* w = parentWidget();
    if (!w)
        return;
    // A 1280 px window gives 560 px at x = 360; a 400 px one gives 368 px, with 16 px free on each
    // side.
    const int width = qMin(560, w->width() - 32);
    const int height = heightForWidth(width);
    setGeometry((w->width() - width) / 2, w->height() - height - 24, width, height);
}

void SnackBar::show(const QWidget* w, const QString& text)
{
    if (const MainApp* m = MainApp::of(w))
        m->snackBar()->showMessage(text);
}

namespace {
// Taken by value: the coroutine frame must keep them after `sinEsperar` has returned.
QCoro::Task<void> correr(QCoro::Task<void> task, QPointer<QWidget> owner, QString prefijo)
{
    try {
        co_await std::move(task);
    } catch (...) {
        // The owner may have been destroyed during the wait; the failure is then dropped.
        if (owner)
            SnackBar::show(owner, prefijo + errorText(std::current_exception()));
    }
}
} // namespace

void sinEsperar(QCoro::Task<void> task, QPointer<QWidget> owner, const QString& prefijo)
{
    correr(std::move(task), std::move(owner), prefijo);
}
