#pragma once

#include "core/network/json.h"
#include "core/state/provider.h"
#include "models/arca_configuracion_model.h"

#include <QCoroTask>
#include <QDialog>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class AccionOcupada;
class AppTextField;
class Desplegable;
class QAbstractButton;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class VistaDeDatos;

namespace arca {
// "5/3/2020" → "2020-03-05"; none for anything else (an empty text included). Impossible dates
// ("31/02/2020") are none too.
std::optional<QString> aIso(const QString& texto);
// "2020-03-05" (or a date-time) → "05/03/2020".
QString deIso(const QString& iso);
} // namespace arca

// One numbered step of the set-up: a header with its number (a check once done) and its content,
// shown only while the step is enabled.
class PasoArca : public QFrame {
    Q_OBJECT
public:
    PasoArca(int numero, const QString& titulo, QWidget* parent = nullptr);
    void setEstado(bool hecho, bool habilitado);
    // Replaces the content (the previous one is deleted).
    void setContenido(QWidget* contenido);
    bool hecho() const { return _hecho; }
    bool habilitado() const { return _habilitado; }

private:
    int _numero;
    bool _hecho = false;
    bool _habilitado = true;
    QWidget* _circulo;
    QLabel* _titulo;
    QWidget* _contenido = nullptr;
    QVBoxLayout* _columna;
};

// The certificate request, ready to be copied or saved.
class PedidoCertificadoDialog : public QDialog {
    Q_OBJECT
public:
    PedidoCertificadoDialog(ProviderContainer& container, QString csr, QString archivo, QWidget* parent = nullptr);

private:
    ProviderContainer& _container;
    QString _csr;
    QString _archivo;
};

// Pasting the certificate, or reading it from a file.
class CertificadoDialog : public QDialog {
    Q_OBJECT
public:
    CertificadoDialog(ProviderContainer& container, QWidget* parent = nullptr);
    QString texto() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _elegirArchivo();
    ProviderContainer& _container;
    QPlainTextEdit* _campo;
};

// "Factura electrónica (ARCA)": the shop's fiscal data, its own certificate and the connection test
// with the switch that turns electronic invoicing on, in three steps that follow the stored set-up.
class ArcaScreen : public QWidget {
    Q_OBJECT
public:
    explicit ArcaScreen(ProviderContainer& container, QWidget* parent = nullptr);

private:
    void _mostrar();
    void _cargar(const std::optional<ArcaConfiguracionModel>& configuracion);
    QWidget* _formulario();
    QWidget* _certificado(const ArcaConfiguracionModel& c);
    QWidget* _activar(const ArcaConfiguracionModel& c);
    void _mostrarAmbiente();
    // The form as the body of a save; none (with the field's error shown) when the start of
    // activities cannot be read.
    std::optional<Json> _cuerpo();
    QCoro::Task<void> _guardar();
    QCoro::Task<void> _activarFacturacion(bool activo);
    QCoro::Task<void> _probar();
    QCoro::Task<void> _generarPedido(bool tieneCertificado);
    QCoro::Task<void> _subirCertificado();
    // Runs `accion` with the busy flag; a success shows `exito` (when given), a failure its message.
    // True when it succeeded.
    QCoro::Task<bool> _hacer(std::function<QCoro::Task<void>()> accion, QString exito);
    void _refrescar();

    ProviderContainer& _container;
    AccionOcupada* _ocupado;
    ProviderSubscription _configuracion;
    VistaDeDatos* _vista;
    PasoArca* _pasos[3];
    bool _cargado = false;
    QString _condicionIva = QStringLiteral("monotributista");
    qint64 _concepto = 1;
    QString _ambiente = QStringLiteral("homologacion");
    std::optional<QString> _mensajePrueba;
    bool _pruebaOk = false;

    AppTextField* _cuit;
    AppTextField* _razonSocial;
    AppTextField* _puntoVenta;
    AppTextField* _domicilio;
    AppTextField* _ingresosBrutos;
    AppTextField* _inicioActividades;
    Desplegable* _condicionCombo;
    Desplegable* _conceptoCombo;
    QPushButton* _prueba;
    QPushButton* _produccion;
    QLabel* _ambienteAyuda;
    QWidget* _form;
};
