#pragma once

#include "screens/ventas/widgets/dialogo_de_emparejamiento.h"

#include <QStringList>

class QListWidget;

// "Emparejar celular": pairs a phone (or reuses the one paired before); every code it scans is
// looked up and, when it is one of the shop's articles, one unit goes into the cart. The log shows
// each code's fate, newest first. Closing ends the realtime connection; the stored pairing
// session stays for the next opening.
class PairingDialog : public DialogoDeEmparejamiento {
    Q_OBJECT
public:
    explicit PairingDialog(ProviderContainer& container, QWidget* parent = nullptr);

    const QStringList& log() const { return _log; }

private:
    void codigoRecibido(const QString& codigo) override;
    void alCambiarDeCelular() override;
    QCoro::Task<void> _onCodigoEscaneado(QString codigo);
    void _anotar(const QString& linea);

    QWidget* _registro;
    QListWidget* _lista;
    QStringList _log;
};
