#pragma once

#include "core/state/provider.h"
#include "models/presupuesto_model.h"
#include "services/presupuestos_repository.h"

#include <QWidget>
#include <optional>

class AccionOcupada;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class VistaDeDatos;

// One quote read by its id, and everything that happens to it once saved: what the customer did
// with the link, the link itself (copied or sent by WhatsApp), the PDF (printed or saved), editing,
// duplicating at today's prices, converting into a sale (the page then becomes the sale's) and
// cancelling with a reason. One changing action at a time.
class PresupuestoDetailScreen : public QWidget {
    Q_OBJECT
public:
    PresupuestoDetailScreen(ProviderContainer& container, QString presupuestoId, QWidget* parent = nullptr);

    const QString& presupuestoId() const { return _id; }

    // "Presupuesto 12 - Taller Obra.pdf" without the characters a file name cannot hold.
    static QString archivo(const PresupuestoModel& p);
    // "05/03 a las 14:07", local time.
    static QString cuando(const QDateTime& momento);
    // The customer's notice: its sentence, or nothing when there is none.
    static QString avisoCliente(const PresupuestoModel& p);

    static inline const QString kSinClienteParaCuenta =
        QStringLiteral("Este presupuesto no tiene cliente asociado, no se puede facturar a cuenta corriente.");
    static inline const QString kEnlaceCopiado = QStringLiteral("Enlace copiado. Pegalo en un mail o mensaje.");

private:
    void _mostrar();
    bool _permite(const QString& permiso) const;
    QCoro::Task<std::optional<EnlacePresupuesto>> _pedirEnlace();
    QCoro::Task<void> _copiarEnlace();
    QCoro::Task<void> _enviarWhatsApp();
    QCoro::Task<void> _imprimir();
    QCoro::Task<void> _compartirPdf();
    QCoro::Task<void> _duplicar();
    QCoro::Task<void> _anular();
    QCoro::Task<void> _convertirAVenta();
    void _editar();

    ProviderContainer& _container;
    QString _id;
    std::optional<PresupuestoModel> _presupuesto;
    AccionOcupada* _ocupada;
    VistaDeDatos* _vista;
    QWidget* _contenido;
    QVBoxLayout* _columna;
    QWidget* _detalle = nullptr;
    QToolButton* _editarBoton;
    QToolButton* _duplicarBoton;
    QPushButton* _convertir;
    QPushButton* _anularBoton;
    ProviderSubscription _presupuestoSub;
    ProviderSubscription _sesionSub;
};
