#pragma once

#include <QLabel>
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
