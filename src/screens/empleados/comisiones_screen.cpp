/*
 * Shows each employee's commission for a chosen month, as a list and as a bar chart fed from the
 * same lines. The month lives in a provider, not in the screen: the arrows write to it, and its
 * notification triggers the redraw. One refresh method serves the session, month and report
 * notifications, and checks the role before it subscribes to the report. The last lines shown are
 * remembered, so an identical report leaves the list and chart untouched.
 */
#include "screens/empleados/comisiones_screen.h"

#include "app/snack_bar.h"
#include "controllers/auth_controller.h"
#include "core/formato/formato.h"
#include "core/navigation/app_scaffold.h"
#include "core/widgets/lista_de_filas.h"
#include "core/widgets/vista_de_datos.h"
#include "providers/auth_providers.h"
#include "providers/comisiones_providers.h"
#include "screens/reportes/widgets/cuerpo_de_reporte.h"
#include "screens/reportes/widgets/grafico_de_barras.h"
#include "screens/reportes/widgets/selector_de_mes.h"

#include <QVBoxLayout>

namespace {
constexpr QRgb kColor = 0xFF4F9D6E;
} // namespace

const QString ComisionesScreen::kSoloAdministrador = QStringLiteral("Solo un administrador puede ver las comisiones.");

FilaConMonto::Textos ComisionesScreen::textos(const ComisionEmpleadoModel& c)
{
    QString sub = QStringLiteral("Sin comisión configurada");
    // The test is for presence, so a rate of 0 counts as configured. A rate of 5 with one sale
    // reads "5% · 1 venta · ", then the total sold; any other count, zero included, takes the
    // plural.
    if (c.comisionPorcentaje)
        sub = QString::number(*c.comisionPorcentaje) + QStringLiteral("% · ") + QString::number(c.cantidadVentas) +
              (c.cantidadVentas == 1 ? QStringLiteral(" venta") : QStringLiteral(" ventas")) + QStringLiteral(" · ") +
              montoSimple(c.totalVendido) + QStringLiteral(" vendidos");
    return {c.name, sub, montoSimple(c.comisionCalculada)};
}

ComisionesScreen::ComisionesScreen(ProviderContainer& container, QWidget* parent) : QWidget(parent), _container(container)
{
    setObjectName(QStringLiteral("comisionesScreen"));
    auto* cuerpo = new QWidget;
    auto* columna = new QVBoxLayout(cuerpo);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    _selector = new SelectorDeMes(cuerpo);
    _selector->setContentsMargins(16, 16, 16, 8);
    columna->addWidget(_selector);

    // The model's one-line text and the delegate's three separate texts come from the same
    // function, so they can't drift apart.
    _modelo = new ModeloDeFilas<ComisionEmpleadoModel>(
        [](const ComisionEmpleadoModel& c) {
            const auto t = textos(c);
            return t.titulo + QStringLiteral(" · ") + t.subtitulo + QStringLiteral(" · ") + t.monto;
        },
        this);
    _lista = new ListaDeFilas;
    _lista->setObjectName(QStringLiteral("comisionesLista"));
    _lista->setModel(_modelo);
    _lista->setItemDelegate(new FilaConMonto(
        [this](const QModelIndex& i) { return textos(_modelo->at(i.row())); }, _lista));
    _grafico = new GraficoDeBarras(kColor, QStringLiteral("Comisión"), QString());
    _cuerpo = new CuerpoDeReporte(_lista, _grafico);
    _vista = new VistaDeDatos(_cuerpo, cuerpo);
    columna->addWidget(_vista, 1);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(new AppScaffold(container, {.title = QStringLiteral("Comisiones"), .body = cuerpo}));

    connect(_selector, &SelectorDeMes::anteriorPedido, this, [this] { _moverMes(false); });
    connect(_selector, &SelectorDeMes::siguientePedido, this, [this] { _moverMes(true); });
    _sesion = container.listen(authControllerProvider, this, [this] { _mostrar(); });
    _mes = container.listen(comisionesMesProvider, this, [this] { _mostrar(); });
    _mostrar();
}

bool ComisionesScreen::_esAdministrador() const
{
    const UserModel* user = usuarioDe(_container.read(authControllerProvider)->state());
    return user && user->esAdministrador();
}

void ComisionesScreen::_mostrar()
{
    // Without the role the commissions are not even asked for.
    if (!_esAdministrador()) {
        // Ends the report subscription, which the isActive() test below takes up again if the role
        // comes back.
        _reporte = {};
        _selector->hide();
        _vista->mostrarContenido();
        _cuerpo->mostrarAviso(kSoloAdministrador);
        return;
    }
    // The selector appears before the report's state is examined, so the month can still be
    // changed while it loads or after it fails.
    _selector->show();
    _selector->setMes(_container.read(comisionesMesProvider)->state());
    if (!_reporte.isActive())
        _reporte = _container.listen(comisionesReporteProvider, this, [this] { _mostrar(); });
    const auto estado = _container.read(comisionesReporteProvider)->state();
    // False means there are no lines to draw, so the value must not be read before this test.
    if (!_vista->mostrar(estado))
        return;
    const QList<ComisionEmpleadoModel>& lineas = estado.value->empleados;
    if (lineas.isEmpty()) {
        _cuerpo->mostrarAviso(QStringLiteral("No hay empleados cargados"));
        return;
    }
    _cuerpo->mostrarDatos(QStringLiteral("Comisión por empleado"));
    // The data page is already selected here, so skipping the refill is right even when coming
    // back from a notice.
    if (_mostradas == lineas)
        return;
    _mostradas = lineas;
    _modelo->poner(lineas);
    QList<GraficoDeBarras::Barra> barras;
    for (const ComisionEmpleadoModel& c : lineas)
        barras.append({c.name, c.comisionCalculada, std::nullopt});
    _grafico->setBarras(barras);
}

void ComisionesScreen::_moverMes(bool adelante)
{
    // The role may have been lost since the arrows were drawn; refreshing then replaces them with
    // the notice.
    if (!_esAdministrador()) {
        SnackBar::show(this, kSoloAdministrador);
        _mostrar();
        return;
    }
    auto notifier = _container.read(comisionesMesProvider);
    // Only the state is set: the month subscription calls the refresh method, so no direct call is
    // needed.
    notifier->setState(adelante ? mes::siguiente(notifier->state()) : mes::anterior(notifier->state()));
}
