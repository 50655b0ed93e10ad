/*
 * Turns one account movement into a row of labels. The static functions derive the texts and the
 * colour from the movement alone, and the constructor places their results once, so a changed
 * movement needs a new row.
 */
#include "screens/clientes/widgets/movimiento_cta_cte_item.h"

#include "core/formato/formato.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/tono.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

QString MovimientoCtaCteItem::titulo(const CuentaCorrienteMovimientoModel& m)
{
    if (m.tipo == QLatin1String("venta"))
        return QStringLiteral("Venta a cuenta corriente");
    if (m.tipo == QLatin1String("pago"))
        return QStringLiteral("Pago");
    // Any type other than "venta" and "pago" ends up here, including an empty or unknown one.
    return QStringLiteral("Ajuste");
}

QString MovimientoCtaCteItem::subtitulo(const CuentaCorrienteMovimientoModel& m)
{
    // The date is the one part that is always there; a missing user or note adds nothing, so no
    // stray separator appears.
    QStringList partes{m.createdAt.date().toString(QStringLiteral("dd/MM/yyyy"))};
    if (m.usuarioNombre)
        partes.append(*m.usuarioNombre);
    if (m.nota)
        partes.append(*m.nota);
    return partes.join(QStringLiteral(" · "));
}

QString MovimientoCtaCteItem::monto(const CuentaCorrienteMovimientoModel& m)
{
    // The plus is added only above zero; zero and negative amounts are left as montoSimple writes
    // them.
    return m.monto > 0 ? QStringLiteral("+") + montoSimple(m.monto) : montoSimple(m.monto);
}

QRgb MovimientoCtaCteItem::color(const CuentaCorrienteMovimientoModel& m)
{
    // Zero counts as green, matching monto, which gives it no plus.
    return m.monto > 0 ? AppColors::red : AppColors::green;
}

MovimientoCtaCteItem::MovimientoCtaCteItem(const CuentaCorrienteMovimientoModel& movimiento, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("movimientoCtaCte"));
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(16, 8, 16, 8);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(2);
    auto* t = new QLabel(titulo(movimiento), this);
    t->setObjectName(QStringLiteral("movimientoTitulo"));
    t->setFont(AppTheme::font(15, QFont::DemiBold));
    auto* s = new QLabel(subtitulo(movimiento), this);
    s->setObjectName(QStringLiteral("movimientoSubtitulo"));
    s->setFont(AppTheme::font(13));
    s->setWordWrap(true);
    aplicarTono(s, Tono::pizarra);
    textos->addWidget(t);
    textos->addWidget(s);
    // The texts take the spare width and a long note wraps inside it, while the amount keeps its
    // own width at the right.
    fila->addLayout(textos, 1);
    auto* m = new QLabel(monto(movimiento), this);
    m->setObjectName(QStringLiteral("movimientoMonto"));
    m->setFont(AppTheme::font(15, QFont::Bold));
    m->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(color(movimiento)).name()));
    fila->addWidget(m);
}
