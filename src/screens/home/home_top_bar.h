#pragma once

#include <QFrame>
#include <functional>

class LiveClock;
class ProviderContainer;
class QHBoxLayout;
class QLabel;
class QToolButton;
class SyncStatusIndicator;
struct UserModel;

// The dark bar above the home screen and every scaffolded screen: the business, Argentina's
// clock, the synchronisation state, the signed-in user and the way to sign out. The container
// only goes to the indicator, whose first build starts the synchronisation schedule.
class HomeTopBar : public QFrame {
    Q_OBJECT
public:
    HomeTopBar(ProviderContainer& container, const UserModel* user, std::function<void()> onSignOut,
               QWidget* parent = nullptr);

    void setUser(const UserModel* user);

    // Wide when the window is strictly wider than 900.
    bool isWide() const { return _wide; }
    LiveClock* clock() const { return _clock; }
    SyncStatusIndicator* syncIndicator() const { return _indicator; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Avatar;

    void applyWidth();
    void placeStatus();

    std::function<void()> _onSignOut;
    QLabel* _negocio;
    QLabel* _producto;
    QLabel* _nombre;
    QLabel* _rol;
    Avatar* _avatar;
    QWidget* _usuario;
    QToolButton* _salir;
    QHBoxLayout* _row;
    QHBoxLayout* _status;
    LiveClock* _clock;
    SyncStatusIndicator* _indicator;
    QFrame* _rule = nullptr;
    bool _wide = true;
};
