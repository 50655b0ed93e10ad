#pragma once

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>

// The main button of a form: full width, 48 high, indigo. While busy it is disabled and spins;
// without an action it is disabled.
class PrimaryButton : public QAbstractButton {
    Q_OBJECT
public:
    PrimaryButton(const QString& label, std::function<void()> onPressed, bool busy = false, QWidget* parent = nullptr);

    QString label() const { return text(); }
    void setOnPressed(std::function<void()> onPressed);
    void setBusy(bool busy);
    bool busy() const { return _busy; }

    // The colour the button is filled with in its current state.
    QColor backgroundColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void sync();

    std::function<void()> _onPressed;
    bool _busy = false;
    QTimer _ticker;
    QElapsedTimer _clock;
};
