#pragma once

#include "core/state/provider.h"
#include "models/notificacion_model.h"

#include <QWidget>

class QPushButton;
class QVBoxLayout;
class VistaDeDatos;

// "Notificaciones": the shop's notices as cards, each opening the screen it is about; an all-clear
// block when there are none and an error block when they could not be read. "Actualizar" (and F5)
// reads them again.
class NotificacionesScreen : public QWidget {
    Q_OBJECT
public:
    explicit NotificacionesScreen(ProviderContainer& container, QWidget* parent = nullptr);

    // The screen a notice opens (a new one), or null for kinds that open nothing.
    static QWidget* pantallaDe(const NotificacionModel& aviso, ProviderContainer& container);
    static QString iconoDe(const NotificacionModel& aviso);

private:
    void _mostrar();
    void _abrir(const NotificacionModel& aviso);
    void _ir(QWidget* pantalla);
    void _informeDespuesDe(QWidget* ultimo);

    ProviderContainer& _container;
    ProviderSubscription _suscripcion;
    VistaDeDatos* _vista;
    QWidget* _avisos;
    QVBoxLayout* _columnaDeAvisos;
    QPushButton* _informe;
};
