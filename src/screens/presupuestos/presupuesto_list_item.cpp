/*
 * Lays out one quote as two columns, the title over the subtitle at left and the total over the
 * state pill at right. The constructor takes both left-hand texts from the static functions, so
 * their wording lives in one place. The labels are filled once, while the row is built, and do not
 * follow later changes to the quote.
 */
#include "screens/presupuestos/presupuesto_list_item.h"

#include "core/formato/formato.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/tono.h"
#include "screens/presupuestos/widgets/estado_presupuesto_chip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

QString PresupuestoListItem::titulo(const PresupuestoModel& p)
{
    return QStringLiteral("Presupuesto #%1").arg(p.numero);
}

QString PresupuestoListItem::subtitulo(const PresupuestoModel& p)
{
    // A missing date keeps its place, so a quote with only a customer reads "- · Ana Gómez". The
    // day is the one in the time zone createdAt carries; nothing is converted here.
    QString texto = p.createdAt ? p.createdAt->toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("-");
    if (p.clienteNombre)
        texto += QStringLiteral(" · ") + *p.clienteNombre;
    return texto;
}

PresupuestoListItem::PresupuestoListItem(const PresupuestoModel& p, std::function<void()> alTocar, QWidget* parent)
    : FilaTocable(std::move(alTocar), parent)
{
    setObjectName(QStringLiteral("presupuesto_") + p.id);
    setAccessibleName(titulo(p));
    auto* capa = new QHBoxLayout(this);
    capa->setContentsMargins(16, 10, 16, 10);
    capa->setSpacing(12);

    auto* textos = new QVBoxLayout;
    textos->setSpacing(2);
    auto* t = new QLabel(titulo(p), this);
    t->setObjectName(QStringLiteral("titulo"));
    t->setFont(AppTheme::font(15, QFont::DemiBold));
    textos->addWidget(t);
    auto* s = new QLabel(subtitulo(p), this);
    s->setObjectName(QStringLiteral("subtitulo"));
    s->setFont(AppTheme::font(13.5));
    aplicarTono(s, Tono::pizarra);
    textos->addWidget(s);
    capa->addLayout(textos, 1);

    auto* derecha = new QVBoxLayout;
    derecha->setSpacing(4);
    // The amount is in cents: 123450 goes to pesos() as 1234.5. Dividing by 100.0 instead of 100
    // keeps the fraction.
    auto* total = new QLabel(pesos(p.total / 100.0), this);
    total->setObjectName(QStringLiteral("total"));
    total->setFont(AppTheme::font(15, QFont::Bold));
    total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    derecha->addWidget(total, 0, Qt::AlignRight);
    derecha->addWidget(new EstadoPresupuestoChip(p, true, this), 0, Qt::AlignRight);
    capa->addLayout(derecha);
}
