#pragma once

#include "core/state/provider.h"

#include <QCoroTask>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

class AppTextField;
class Desplegable;
class PrimaryButton;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class UserAvatar;

// "Perfil": the signed-in user's own name and, for an administrator, the shop's settings: its
// name and logo, the Mercado Pago link, the entry to the electronic invoice and the fiscal
// printer. The administrator role is asked when the cards show and again when their actions run.
class PerfilScreen : public QWidget {
    Q_OBJECT
public:
    explicit PerfilScreen(ProviderContainer& container, QWidget* parent = nullptr);

    static const QString kSoloAdministrador;
    // The text after an action's prefix: the server's message for `campo`, else its general one,
    // or the failure's own text when it was not a request.
    static QString mensajeError(const std::exception_ptr& error, const QString& campo);

private:
    // What the Mercado Pago card knows of the link.
    enum class EstadoMp { consultando, conectado, desconectado, error };

    bool _esAdministrador() const;
    void _seguirSesion();
    QWidget* _tarjeta(const QString& titulo, const QString& nombre, QVBoxLayout*& contenido);
    QWidget* _tarjetaMercadoPago();
    void _mostrarMercadoPago(EstadoMp estado, const QString& error = {});
    void _ponerLogoOcupado(bool ocupado);
    void _ponerMpOcupado(bool ocupado);

    // One action of a card with its own busy flag: set, run, report, and cleared unless the screen
    // is gone. The shop's actions ask for the administrator role first.
    struct Accion {
        bool PerfilScreen::*ocupado;
        void (PerfilScreen::*mostrarOcupado)(bool);
        bool delComercio;
        QString exito; // the snack bar's text on success; none when empty
        QString prefijo;
        QString campo;
    };
    QCoro::Task<bool> _ejecutar(Accion accion, std::function<QCoro::Task<void>()> trabajo);
    void _ponerUsuarioOcupado(bool ocupado);
    void _ponerComercioOcupado(bool ocupado);
    void _ponerImpresoraOcupada(bool ocupado);

    QCoro::Task<void> _guardarNombreUsuario();
    QCoro::Task<void> _guardarNombreComercio();
    QCoro::Task<void> _cambiarLogo();
    QCoro::Task<void> _conectarMercadoPago();
    QCoro::Task<void> _desconectarMercadoPago();
    QCoro::Task<void> _guardarImpresoraFiscal();
    QCoro::Task<void> _consultarEstadoMercadoPago();

    ProviderContainer& _container;
    ProviderSubscription _sesion;
    UserAvatar* _avatarUsuario;
    UserAvatar* _avatarComercio;
    AppTextField* _nombreUsuario;
    QLabel* _email;
    PrimaryButton* _guardarUsuario;
    QWidget* _tarjetasDelComercio;
    AppTextField* _nombreComercio;
    PrimaryButton* _guardarComercio;
    QToolButton* _logo;
    QWidget* _logoLapiz;
    QWidget* _logoProgreso;
    QStackedWidget* _mp;
    QLabel* _mpError;
    PrimaryButton* _mpConectar;
    QPushButton* _mpDesconectar;
    Desplegable* _equipo;
    AppTextField* _puerto;
    AppTextField* _baudRate;
    PrimaryButton* _guardarImpresora;
    QToolButton* _actualizar;
    // The stored model key when it is none of the listed ones: sent back unless another is chosen.
    std::optional<QString> _marcaDesconocida;

    bool _ocupadoUsuario = false;
    bool _ocupadoComercio = false;
    bool _ocupadoLogo = false;
    bool _ocupadoImpresora = false;
    bool _ocupadoMp = false;
    // A status answer older than the latest question is dropped.
    int _consulta = 0;
    bool _eraAdministrador = false;
};
