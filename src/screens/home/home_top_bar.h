#pragma once

#include <QFrame>
#include <functional>

class QLabel;
class QToolButton;
struct UserModel;

// The dark bar above the home screen and every scaffolded screen: the business, the signed-in
// user and the way to sign out.
class HomeTopBar : public QFrame {
    Q_OBJECT
public:
    HomeTopBar(const UserModel* user, std::function<void()> onSignOut, QWidget* parent = nullptr);

    void setUser(const UserModel* user);

private:
    class Avatar;

    std::function<void()> _onSignOut;
    QLabel* _negocio;
    QLabel* _producto;
    QLabel* _nombre;
    QLabel* _rol;
    Avatar* _avatar;
    QWidget* _usuario;
    QToolButton* _salir;
};
