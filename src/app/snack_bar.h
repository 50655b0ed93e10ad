#pragma once

#include <QCoroTask>
#include <QLabel>
#include <QPointer>
#include <QTimer>

// The one snack bar of the window: a short text at the bottom for a few seconds.
class SnackBar : public QLabel {
    Q_OBJECT
public:
    explicit SnackBar(QWidget* window);

    void showMessage(const QString& text, int milliseconds = 4000);
    // Shows a text in the snack bar of the window that holds `w` (does nothing outside one).
    static void show(const QWidget* w, const QString& text);

    void place();

private:
    QTimer _timer;
};

// Runs a task from a slot without waiting for it; a failure is shown in the snack bar of
// `owner`'s window, after `prefijo`, instead of escaping into the event loop.
void sinEsperar(QCoro::Task<void> task, QPointer<QWidget> owner, const QString& prefijo = {});
