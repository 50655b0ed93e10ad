/*
 * Decides when a search starts and whether its answer still counts, and provides the input box
 * that shows the wait. Each text change moves the version and restarts the pause; when it runs
 * out, the last text is emitted. The owner brackets each search with `empezar` and `terminar`, and
 * the busy signal between them drives the box's indicator.
 */
#include "screens/ventas/widgets/busqueda_diferida.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "core/widgets/circular_progress.h"

BusquedaDiferida::BusquedaDiferida(QObject* parent) : QObject(parent)
{
    _pausa.setSingleShot(true);
    _pausa.setInterval(std::chrono::milliseconds(350));
    connect(&_pausa, &QTimer::timeout, this, [this] { emit buscar(_texto); });
}

void BusquedaDiferida::textoCambiado(const QString& texto)
{
    ++_version;
    _pausa.stop();
    if (texto.trimmed().isEmpty()) {
        emit limpiar();
        return;
    }
    _texto = texto;
    _pausa.start();
}

int BusquedaDiferida::empezar()
{
    // Only the first of several overlapping searches signals busy, and only the last to end
    // signals idle.
    if (_enCurso++ == 0)
        emit ocupadoCambiado(true);
    return ++_version;
}

bool BusquedaDiferida::terminar(int ticket)
{
    if (--_enCurso == 0)
        emit ocupadoCambiado(false);
    // With ticket 5 given out, a keystroke moves the version to 6 and the answer for 5 is refused.
    return ticket == _version;
}

CampoBusqueda::CampoBusqueda(const QString& hint, qreal textSize, QWidget* parent) : QLineEdit(parent)
{
    setPlaceholderText(hint);
    setFont(AppTheme::font(textSize));
    setMinimumHeight(int(textSize * 2.6));
    addAction(materialIcon(QStringLiteral("search"), 22, QColor::fromRgba(AppColors::slate)), QLineEdit::LeadingPosition);
    setTextMargins(4, 0, 32, 0);
    setStyleSheet(QStringLiteral("CampoBusqueda { background: white; border: 1px solid %1; border-radius: 8px;"
                                 " padding: 0 8px; }"
                                 "CampoBusqueda:focus { border: 2px solid %2; }")
                      .arg(QColor::fromRgba(AppColors::border).name(), QColor::fromRgba(AppColors::indigo).name()));
    _progreso = new CircularProgress(18, 2.2, QColor::fromRgba(AppColors::indigo), this);
    _progreso->setObjectName(QStringLiteral("busquedaProgreso"));
    _progreso->hide();
}

void CampoBusqueda::setOcupado(bool ocupado)
{
    _progreso->setVisible(ocupado);
}

bool CampoBusqueda::ocupado() const
{
    // isVisible() would also be false while the window itself is not shown.
    return !_progreso->isHidden();
}

void CampoBusqueda::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    const QSize s = _progreso->sizeHint();
    _progreso->setGeometry(width() - s.width() - 12, (height() - s.height()) / 2, s.width(), s.height());
}

