/*
 * Builds the sales report page and keeps it in step with the session, the chosen grouping and the
 * chosen month. Clicks write to the grouping and month providers; the listeners on these call
 * _mostrar, which reads the state afresh and updates the controls, the list and the chart. A
 * change thus goes one way: click, provider, listener, _mostrar. The report's own subscription is
 * opened inside _mostrar, after the permission check, and is dropped when the permission is
 * missing.
 */
#include "screens/reportes/reportes_screen.h"

#include "app/snack_bar.h"
#include "controllers/auth_controller.h"
#include "core/formato/formato.h"
#include "core/navigation/app_scaffold.h"
#include "core/widgets/lista_de_filas.h"
#include "core/widgets/vista_de_datos.h"
#include "providers/auth_providers.h"
#include "providers/reportes_providers.h"
#include "screens/reportes/widgets/cuerpo_de_reporte.h"
#include "screens/reportes/widgets/grafico_de_barras.h"
#include "screens/reportes/widgets/selector_de_mes.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr QRgb kColor = 0xFF6E5AA8;
const QString kPermiso = QStringLiteral("ver_reportes");
} // namespace

const QString ReportesScreen::kSinPermiso = QStringLiteral("No tenés permiso para ver los reportes.");

// A row without ganancia leaves the profit out altogether, while a profit of zero is still
// written. The singular is for exactly 1, so a count of zero reads "0 ventas".
FilaConMonto::Textos ReportesScreen::textos(const ReporteFilaModel& f)
{
    QString sub = QString::number(f.cantidad) + (f.cantidad == 1 ? QStringLiteral(" venta") : QStringLiteral(" ventas"));
    if (f.ganancia)
        sub += QStringLiteral(" · Ganancia: ") + montoSimple(*f.ganancia);
    return {f.etiqueta, sub, montoSimple(f.totalVendido)};
}

ReportesScreen::ReportesScreen(ProviderContainer& container, QWidget* parent) : QWidget(parent), _container(container)
{
    setObjectName(QStringLiteral("reportesScreen"));
    auto* cuerpo = new QWidget;
    auto* columna = new QVBoxLayout(cuerpo);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);

    _controles = new QWidget(cuerpo);
    auto* controles = new QVBoxLayout(_controles);
    controles->setContentsMargins(16, 8, 16, 0);
    controles->setSpacing(6);
    auto* segmentos = new QHBoxLayout;
    segmentos->setSpacing(0);
    segmentos->addStretch();
    _segmentos = new QButtonGroup(this);
    // The button id is the position in kTiposDeReporte, but _mostrar finds the button by
    // int(tipo). The table must therefore list the types in the order of their enum values, from
    // zero, or the wrong segment lights up.
    for (int i = 0; i < int(kTiposDeReporte.size()); ++i) {
        const TipoReporte tipo = kTiposDeReporte[std::size_t(i)];
        auto* b = new QPushButton(etiquetaDe(tipo), _controles);
        b->setObjectName(QStringLiteral("tipo_") + QString::number(i));
        b->setCheckable(true);
        b->setAutoDefault(false);
        b->setProperty("segmento", true);
        // The first segment is tested before the last: four segments give inicio, medio, medio,
        // fin, and a lone one would be inicio.
        b->setProperty("borde", i == 0 ? "inicio" : i + 1 == int(kTiposDeReporte.size()) ? "fin" : "medio");
        b->setMinimumWidth(128);
        b->setCursor(Qt::PointingHandCursor);
        _segmentos->addButton(b, i);
        segmentos->addWidget(b);
    }
    segmentos->addStretch();
    controles->addLayout(segmentos);
    _selector = new SelectorDeMes(_controles);
    controles->addWidget(_selector);
    columna->addWidget(_controles);

    // The row as one string, made from the same textos the delegate paints, so the two cannot
    // drift apart.
    _modelo = new ModeloDeFilas<ReporteFilaModel>(
        [](const ReporteFilaModel& f) {
            const auto t = textos(f);
            return t.titulo + QStringLiteral(" · ") + t.subtitulo + QStringLiteral(" · ") + t.monto;
        },
        this);
    _lista = new ListaDeFilas;
    _lista->setObjectName(QStringLiteral("reporteLista"));
    // The model must be set before CuerpoDeReporte is built below, since that constructor fits the
    // list's height to its rows.
    _lista->setModel(_modelo);
    _lista->setItemDelegate(new FilaConMonto(
        [this](const QModelIndex& i) { return textos(_modelo->at(i.row())); }, _lista));
    // Made without a parent, like the list; CuerpoDeReporte adopts both.
    _grafico = new GraficoDeBarras(kColor, QStringLiteral("Vendido"), QStringLiteral("Ganancia"));
    _cuerpo = new CuerpoDeReporte(_lista, _grafico);
    _vista = new VistaDeDatos(_cuerpo, cuerpo);
    columna->addWidget(_vista, 1);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(new AppScaffold(container, {.title = QStringLiteral("Reportes"), .body = cuerpo, .section = AppSection::reportes}));

    connect(_segmentos, &QButtonGroup::idClicked, this, [this](int i) { _elegirTipo(kTiposDeReporte[std::size_t(i)]); });
    connect(_selector, &SelectorDeMes::anteriorPedido, this, [this] { _moverMes(false); });
    connect(_selector, &SelectorDeMes::siguientePedido, this, [this] { _moverMes(true); });
    _sesion = container.listen(authControllerProvider, this, [this] { _mostrar(); });
    _tipo = container.listen(reporteTipoProvider, this, [this] { _mostrar(); });
    _mes = container.listen(reporteMesProvider, this, [this] { _mostrar(); });
    // Listeners report later changes, so the state that is already there is shown by hand once.
    _mostrar();
}

// Reads the session at each call instead of keeping the answer, so a permission lost while the
// page is open counts at the next click. No user means no permission.
bool ReportesScreen::_puedeVer() const
{
    const UserModel* user = usuarioDe(_container.read(authControllerProvider)->state());
    return user && user->hasPermission(kPermiso);
}

void ReportesScreen::_mostrar()
{
    // Without the permission the report is not even asked for.
    if (!_puedeVer()) {
        // Emptying the subscription makes the isActive test below fail, so the report is listened
        // to again if the permission comes back.
        _datos = {};
        _controles->hide();
        // The notice is a face of _cuerpo, which sits inside _vista, so _vista has to turn to its
        // content for the notice to be seen.
        _vista->mostrarContenido();
        _cuerpo->mostrarAviso(kSinPermiso);
        return;
    }
    _controles->show();
    const TipoReporte tipo = _container.read(reporteTipoProvider)->state();
    // Checking a button from code does not emit idClicked, so this cannot loop back into
    // _elegirTipo.
    if (QAbstractButton* b = _segmentos->button(int(tipo)))
        b->setChecked(true);
    _selector->setMes(_container.read(reporteMesProvider)->state());
    // Opened on the first pass with permission and kept; later passes, including those this
    // listener causes, find it active.
    if (!_datos.isActive())
        _datos = _container.listen(reporteDataProvider, this, [this] { _mostrar(); });
    const auto estado = _container.read(reporteDataProvider)->state();
    // A false result ends the pass here, before estado.value is dereferenced.
    if (!_vista->mostrar(estado))
        return;
    const QList<ReporteFilaModel>& filas = *estado.value;
    if (filas.isEmpty()) {
        _cuerpo->mostrarAviso(QStringLiteral("No hay ventas en este período"));
        return;
    }
    _cuerpo->mostrarDatos(QStringLiteral("Ventas ") + etiquetaDe(tipo).toLower());
    // The model keeps its rows while a notice is up, so coming back to the same ones needs no more
    // than the change of face made above. The chart is skipped too, as it is built from the same
    // rows.
    if (_mostradas == filas)
        return;
    _mostradas = filas;
    _modelo->poner(filas);
    QList<GraficoDeBarras::Barra> barras;
    // The chart receives the whole list and does its own sorting and cutting; the rows of the list
    // keep the order they came in.
    for (const ReporteFilaModel& f : filas)
        barras.append({f.etiqueta, f.totalVendido, f.ganancia});
    _grafico->setBarras(barras);
}

// On success nothing is redrawn here: the new state reaches _mostrar through its listener. On
// refusal _mostrar is called directly, to hide the controls that should no longer be there.
void ReportesScreen::_elegirTipo(TipoReporte tipo)
{
    if (!_puedeVer()) {
        SnackBar::show(this, kSinPermiso);
        _mostrar();
        return;
    }
    _container.read(reporteTipoProvider)->setState(tipo);
}

void ReportesScreen::_moverMes(bool adelante)
{
    if (!_puedeVer()) {
        SnackBar::show(this, kSinPermiso);
        _mostrar();
        return;
    }
    auto notifier = _container.read(reporteMesProvider);
    // The step is taken from the provider's month, not from the label, so two quick clicks move
    // two months.
    notifier->setState(adelante ? mes::siguiente(notifier->state()) : mes::anterior(notifier->state()));
}
