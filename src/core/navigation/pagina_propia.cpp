/*
 * Stacks the title bar over the width-limited content, without margins, and ties a session object
 * to the page's lifetime.
 */
#include "core/navigation/pagina_propia.h"

#include "core/navigation/barra_de_titulo.h"
#include "core/navigation/sesion_actual.h"

#include <QVBoxLayout>

PaginaPropia::PaginaPropia(ProviderContainer& container, PaginaPropiaConfig config, QWidget* parent)
    : QWidget(parent), _sesion(new SesionActual(container, this))
{
    setObjectName(QStringLiteral("paginaPropia"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new BarraDeTitulo(config.title, config.actions, this));
    // The stretch gives the content all the height left under the bar.
    root->addWidget(new ContenidoAcotado(kMaxContentWidth, config.body, config.floatingActionButton, this), 1);
}
