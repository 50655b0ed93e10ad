#pragma once

#include "core/state/provider.h"

#include <QPointer>
#include <QWidget>
#include <exception>

class AuthLayout;
class QAbstractButton;
class QVBoxLayout;
class SeguimientoDeSesion;

// The choice of business for an account that belongs to several. Leaving it forgets the
// pending choice (and with it a typed password).
class SelectBusinessScreen : public QWidget {
    Q_OBJECT
public:
    explicit SelectBusinessScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~SelectBusinessScreen() override;

protected:
    bool event(QEvent* e) override;

private:
    void rebuildCards();
    QAbstractButton* tarjetaPreferida() const;
    void alFallar(std::exception_ptr error);
    void alIngresar();
    void alCambiarRutas();
    void olvidarEleccion();

    QPointer<ProviderContainer> _container;
    AuthLayout* _layout;
    QWidget* _cards;
    QVBoxLayout* _cardsLayout;
    QList<QPointer<QAbstractButton>> _tarjetas;
    QString _ultimaElegida;
    SeguimientoDeSesion* _sesion;
    ProviderSubscription _eleccion;
    bool _dejada = false;
    bool _rutasConectadas = false;
};
