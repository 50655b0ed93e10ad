#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class CircularProgress;
class CodigoQr;
class QLabel;
class QPushButton;

// The content of the phone-pairing dialogs, 320 wide: exactly one of an error in red, a progress
// circle while the session is not known, the phone already paired (with "Usar otro celular"), or
// the QR code "vestra-pos:" + token for the phone to read. Under the last two, a grey line tells
// when codes cannot arrive yet, and the dialog may add content of its own.
class PanelDeEmparejamiento : public QWidget {
    Q_OBJECT
public:
    enum class Estado { espera, error, qr, emparejado };

    struct Textos {
        QString yaEmparejado; // under the phone icon
        QString pieDelQr;     // grey, under the QR code
        bool esperaAlEstarEmparejado = false; // a progress circle while waiting for a code
    };

    explicit PanelDeEmparejamiento(Textos textos, QWidget* parent = nullptr);

    static QString contenidoDelQr(const QString& pairingToken) { return QStringLiteral("vestra-pos:") + pairingToken; }

    void mostrarEspera();
    void mostrarError(const QString& texto);
    void mostrarSesion(const QString& pairingToken, bool yaEmparejado);
    // Whether codes can arrive: false shows the grey line (after a refused or lost channel).
    void setCanalListo(bool listo);
    // Content of the dialog's own under the paired and QR states.
    void agregarDebajo(QWidget* contenido);
    // Fits the dialog to what it shows now (after the content below changed).
    void reajustar();

    Estado estado() const { return _estado; }
    QString textoDeError() const;
    CodigoQr* qr() const { return _qr; }
    bool avisoDeCanalVisible() const;

signals:
    void usarOtroCelular();

private:
    void _mostrar(Estado estado);

    Estado _estado = Estado::espera;
    bool _canalListo = true;
    QList<QWidget*> _paginas; // in the order of Estado
    QLabel* _error;
    CodigoQr* _qr;
    QLabel* _avisoCanal;
    QWidget* _debajo;
};
