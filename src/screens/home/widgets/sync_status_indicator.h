#pragma once

#include "controllers/sync_controller.h"
#include "core/state/provider.h"

#include <QColor>
#include <QWidget>

// The small coloured dot of the home top bar with the count of queued operations; the tooltip
// says the synchronisation state. Tab reaches it and then shows that tooltip, and screen readers
// read the same text as its name. Reading it creates the scheduler (and so the first run).
class SyncStatusIndicator : public QWidget {
    Q_OBJECT
public:
    explicit SyncStatusIndicator(ProviderContainer& container, QWidget* parent = nullptr);

    static QColor colorDe(SyncEstado estado);
    static QString textoDe(const SyncState& state);
    static QString tooltipDe(const SyncState& state, qint64 pendientes);

    QColor color() const { return _color; }
    qint64 pendientes() const { return _pendientes; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void actualizar();
    void mostrarEstado();
    QFont fuenteDelNumero() const;

    QPointer<ProviderContainer> _container;
    ProviderSubscription _subEstado;
    ProviderSubscription _subCantidad;
    QColor _color;
    qint64 _pendientes = 0;
};
