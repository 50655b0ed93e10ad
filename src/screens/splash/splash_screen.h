#pragma once

#include "core/state/provider.h"

#include <QWidget>

class OrdavioBrand;
class QVBoxLayout;

// The first route: the brand on the dark background until the restored session has settled,
// then the home screen (a user) or the login screen (none), never both.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreen(ProviderContainer& container, QWidget* parent = nullptr);

    OrdavioBrand* marca() const { return _marca; }

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void onSessionChange();
    void updateBrand();

    ProviderContainer& _container;
    ProviderSubscription _subscription;
    QVBoxLayout* _center;
    OrdavioBrand* _marca = nullptr;
    bool _routed = false;
};
