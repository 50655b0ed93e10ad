#pragma once

#include "models/info_version.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

class CapaBloqueante;
class ProviderContainer;
class PrimaryButton;
class QLabel;
class QPushButton;

// The strip under the application that announces a newer build.
class ActualizacionBanner : public QWidget {
    Q_OBJECT
public:
    ActualizacionBanner(std::function<void()> alPostergar, std::function<void()> alActualizar, QWidget* parent = nullptr);
    void mostrar(const InfoVersion& info);

    QLabel* titulo() const { return _titulo; }
    QLabel* notas() const { return _notas; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void recortarNotas();

    QLabel* _titulo;
    QLabel* _notas;
    QString _textoNotas;
};

// The clock and the periods of the update gate (tests pass their own).
struct OpcionesActualizacion {
    std::function<QDateTime()> reloj = [] { return QDateTime::currentDateTime(); };
    std::chrono::milliseconds periodo = std::chrono::hours(6);
    // A return to the foreground checks again once this much has passed since the last check.
    std::chrono::milliseconds esperaAlVolver = std::chrono::hours(1);
};

// The page that blocks the application until the new build is installed.
class ActualizacionObligatoriaPage;

// Asks the server which build is current: when a newer one exists it shows the banner, which
// can be put off; when the running build is below the lowest one allowed it lays the forced
// page over everything. Checks at start, every 6 hours and on return to the foreground.
class ActualizacionGate : public QWidget {
    Q_OBJECT
public:
    using Opciones = OpcionesActualizacion;

    ActualizacionGate(ProviderContainer& container, QWidget* contenido, int build, Opciones opciones = {},
                      QWidget* parent = nullptr);
    ~ActualizacionGate() override;

    EstadoActualizacion estado() const;
    bool bannerVisible() const;
    bool paginaVisible() const;
    // None until a newer build has been offered.
    ActualizacionBanner* banner() const { return _banner; }
    QWidget* pagina() const;
    bool ocupado() const { return _ocupado; }

    // One check; does nothing while another runs. Never throws.
    QCoro::Task<void> _consultar();

signals:
    // A check has ended (with or without a new answer).
    void consultaTerminada();

private:
    void lanzarConsulta();
    void alCambiarEstadoDeLaApp(Qt::ApplicationState state);
    void reconstruir();
    void postergar();
    void abrirDescarga(QWidget* origen);

    QPointer<ProviderContainer> _container;
    QWidget* _contenido;
    int _build;
    Opciones _opciones;
    QTimer _timer;
    std::optional<QDateTime> _ultimaConsulta;
    bool _ocupado = false;
    std::optional<InfoVersion> _info;
    std::optional<int> _postergada;
    ActualizacionBanner* _banner = nullptr;
    QPointer<ActualizacionObligatoriaPage> _pagina;
};
