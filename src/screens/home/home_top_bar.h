#pragma once

#include <QFrame>
#include <functional>
#include <optional>

class CompanyTitle;
class LiveClock;
class NotificacionesBoton;
class ProviderContainer;
class QLabel;
class QToolButton;
class SyncStatusIndicator;
class UserAvatar;
struct UserModel;

// The dark bar above the home screen and every scaffolded screen: the maker's mark, the business
// with its logo, Argentina's clock, the synchronisation state, the notices bell, the signed-in
// user with picture and roles, and the way to sign out. One row on windows wider than 900, three
// rows otherwise. The container only goes to the indicator (whose first build starts the
// synchronisation schedule) and the bell.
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
    NotificacionesBoton* bell() const { return _bell; }
    UserAvatar* avatar() const { return _avatar; }
    UserAvatar* logo() const { return _logo; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyWidth();
    void build();
    void showUser();

    std::function<void()> _onSignOut;
    QString _name;
    QString _roles;
    std::optional<QString> _avatarUrl;
    std::optional<QString> _businessName;
    std::optional<QString> _logoUrl;
    bool _signedIn = false;

    CompanyTitle* _brand = nullptr;
    QWidget* _business;
    UserAvatar* _logo;
    QLabel* _businessLabel;
    LiveClock* _clock;
    SyncStatusIndicator* _indicator;
    NotificacionesBoton* _bell;
    QFrame* _rule;
    UserAvatar* _avatar = nullptr;
    QWidget* _user;
    QLabel* _nombre;
    QLabel* _rol;
    QToolButton* _salir;
    bool _wide = true;
};
