#pragma once

#include <QWidget>

class Navigator;
class ProviderContainer;
class SnackBar;

// The main window: the route stack, the overlays above it (gates) and the snack bar on top.
class MainApp : public QWidget {
    Q_OBJECT
public:
    explicit MainApp(ProviderContainer& container, QWidget* parent = nullptr);

    Navigator* navigator() const { return _navigator; }
    SnackBar* snackBar() const { return _snackBar; }
    ProviderContainer& container() const { return _container; }

    // A widget that covers the whole window above the routes (and above earlier overlays).
    void addOverlay(QWidget* overlay);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ProviderContainer& _container;
    Navigator* _navigator;
    SnackBar* _snackBar;
    QList<QWidget*> _overlays;
};
