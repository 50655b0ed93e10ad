// The pieces every data screen shares: the loading / error / content faces and the busy flag.
#include "app/main_app.h"
#include "app/navigator.h"
#include "app/snack_bar.h"
#include "core/network/request_error.h"
#include "core/state/provider.h"
#include "core/theme/app_theme.h"
#include "core/widgets/accion_ocupada.h"
#include "core/widgets/tono.h"
#include "core/widgets/vista_de_datos.h"
#include "support/await.h"

#include <QApplication>
#include <QCoroSignal>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {
// Builds a failure that carries a server answer, so mensajeDeFalla can read the status and body
// from it. noResponse covers the other kind, a request that got no answer.
RequestError respuesta(int status, Json cuerpo)
{
    ApiResponse r;
    r.statusCode = status;
    r.data = std::move(cuerpo);
    return RequestError::withResponse(std::move(r));
}

// An action that waits until the test says how it ends.
struct Compuerta : QObject {
    Q_OBJECT
public:
    // Counts runs started, not runs finished: it goes up before the wait, so a refused second
    // press shows as a count that stays at 1.
    int corridas = 0;
    // The exception pointer is taken by value so the coroutine keeps its own copy while it is
    // suspended; the caller's temporary is gone by then. A null pointer means the action ends
    // well.
    QCoro::Task<void> esperar(std::exception_ptr fallo)
    {
        ++corridas;
        // The wait begins here, so abrir has to be emitted after the action has started; an
        // earlier emit would be missed and the task would never finish. The object must also
        // outlive the wait.
        co_await qCoro(this, &Compuerta::abrir);
        if (fallo)
            std::rethrow_exception(fallo);
    }
signals:
    void abrir();
};
} // namespace

class TstUiDataScreens : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppTheme::light().apply(*qApp); }

    // mostrar returns true exactly when the content is the face on show. An empty loading state
    // gives false, data(3) gives true, loading(3) still gives true, and a failure gives false.
    void vistaMuestraLaCaraDelEstado()
    {
        auto* contenido = new QLabel(QStringLiteral("datos"));
        VistaDeDatos vista(contenido);
        QVERIFY(!vista.mostrar(AsyncValue<int>::loading()));
        QCOMPARE(vista.currentWidget()->objectName(), QStringLiteral("vistaCargando"));

        QVERIFY(vista.mostrar(AsyncValue<int>::data(3)));
        QCOMPARE(vista.currentWidget(), contenido);
        // A refresh that keeps its value keeps the content.
        QVERIFY(vista.mostrar(AsyncValue<int>::loading(3)));
        QCOMPARE(vista.currentWidget(), contenido);

        const auto fallo = std::make_exception_ptr(std::runtime_error("sin red"));
        // The failure also holds the earlier value 3, yet the error face wins over the kept
        // content. Its text is "Error: " followed by the exception's what().
        QVERIFY(!vista.mostrar(AsyncValue<int>::failure(fallo, 3)));
        QCOMPARE(vista.textoDeError(), QStringLiteral("Error: sin red"));
    }

    // Rows carry a case number and mensajeDeFalla turns it into the exception. Case 1 has field
    // errors but no message, so a general text is expected; in case 2 the "Tiempo agotado" of the
    // request does not reach the user.
    void mensajeDeFalla_data()
    {
        QTest::addColumn<int>("caso");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("mensaje del servidor") << 0 << QStringLiteral("No se pudo guardar: Sin stock");
        QTest::newRow("solo errores de campo") << 1 << QStringLiteral("No se pudo guardar: Revisá los datos ingresados.");
        QTest::newRow("sin respuesta") << 2 << QStringLiteral("No se pudo guardar: Ocurrió un error. Intentá de nuevo.");
        QTest::newRow("otra falla, su propio texto") << 3 << QStringLiteral("No se pudo guardar: disco lleno");
    }
    void mensajeDeFalla()
    {
        QFETCH(int, caso);
        QFETCH(QString, esperado);
        std::exception_ptr e;
        if (caso == 0)
            e = std::make_exception_ptr(respuesta(409, Json{{"message", "Sin stock"}}));
        else if (caso == 1)
            e = std::make_exception_ptr(respuesta(422, Json{{"errors", {{"nombre", {"Falta"}}}}}));
        else if (caso == 2)
            e = std::make_exception_ptr(RequestError::noResponse(QStringLiteral("Tiempo agotado")));
        else
            e = std::make_exception_ptr(std::runtime_error("disco lleno"));
        // The leading :: is required: inside the class the plain name finds this test slot, which
        // takes no arguments, and hides the free function.
        QCOMPARE(::mensajeDeFalla(QStringLiteral("No se pudo guardar: "), e), esperado);
    }

    void unaAccionALaVezYLosBotonesSeApagan()
    {
        // Declared before the app so that it is destroyed after it, since the app is built on this
        // container.
        ProviderContainer container;
        MainApp app(container);
        app.resize(800, 600);
        auto* pantalla = new QWidget;
        app.navigator()->push(pantalla);
        auto* boton = new QPushButton(QStringLiteral("Anular"), pantalla);
        auto* flag = new AccionOcupada(pantalla);
        flag->vincular(boton);
        Compuerta compuerta;

        // Each call starts a new run with a fresh 422 failure, so corridas tells how many times
        // the flag really let the action through.
        auto accion = [&] { return compuerta.esperar(std::make_exception_ptr(respuesta(422, Json{{"message", "Ya anulada"}}))); };
        // The task is kept, not awaited, because the action cannot end until abrir is emitted
        // below. The flag and the button are checked in that gap.
        auto primera = flag->ejecutar(accion, QStringLiteral("No se pudo anular: "));
        QVERIFY(flag->ocupado());
        QVERIFY(!boton->isEnabled());
        // A second press while busy runs nothing.
        QVERIFY(!await(flag->ejecutar(accion, QStringLiteral("No se pudo anular: "))));
        QCOMPARE(compuerta.corridas, 1);

        emit compuerta.abrir();
        // True although the action failed: the result says that the action was run, and the
        // failure itself goes to the snack bar. The refused press above gave false.
        QVERIFY(await(std::move(primera)));
        QVERIFY(!flag->ocupado());
        QVERIFY(boton->isEnabled());
        QCOMPARE(app.snackBar()->text(), QStringLiteral("No se pudo anular: Ya anulada"));
    }

    // A bound button pressed from the keyboard: while its action runs the keys wait on the screen
    // (not on the next control, where another Enter would act), then come back to it; moved
    // meanwhile, they stay where the user put them.
    void elBotonRecuperaElTeclado()
    {
        ProviderContainer container;
        MainApp app(container);
        auto* pantalla = new QWidget;
        auto* capa = new QVBoxLayout(pantalla);
        auto* boton = new QPushButton(QStringLiteral("Guardar"), pantalla);
        auto* otro = new QPushButton(QStringLiteral("Otro"), pantalla);
        capa->addWidget(boton);
        capa->addWidget(otro);
        app.navigator()->push(pantalla);
        auto* flag = new AccionOcupada(pantalla);
        flag->vincular(boton);
        app.show();
        // Qt reports a focus widget only for an active window, so the focus checks below cannot
        // start before this.
        QVERIFY(QTest::qWaitForWindowActive(&app));
        // The same button and flag serve both passes, so the second also proves that the first
        // left them usable. The focus must end on boton in the first pass and on otro in the
        // second.
        for (const bool mueve : {false, true}) {
            boton->setFocus(Qt::TabFocusReason);
            QCOMPARE(QApplication::focusWidget(), boton);
            Compuerta compuerta;
            auto tarea = flag->ejecutar([&] { return compuerta.esperar(nullptr); }, QString());
            QVERIFY(!boton->isEnabled());
            QCOMPARE(QApplication::focusWidget(), pantalla);
            if (mueve)
                otro->setFocus(Qt::TabFocusReason);
            emit compuerta.abrir();
            QVERIFY(await(std::move(tarea)));
            QCOMPARE(QApplication::focusWidget(), mueve ? otro : boton);
        }
    }

    void laPantallaCerradaNoRecibeNada()
    {
        ProviderContainer container;
        MainApp app(container);
        // A QPointer turns null when the widget is deleted, so it does not dangle after the screen
        // is destroyed halfway through the action.
        QPointer<QWidget> pantalla = new QWidget;
        app.navigator()->push(pantalla);
        auto* flag = new AccionOcupada(pantalla);
        Compuerta compuerta;
        auto accion = [&] { return compuerta.esperar(std::make_exception_ptr(std::runtime_error("tarde"))); };
        auto tarea = flag->ejecutar(accion, QStringLiteral("No se pudo guardar: "));
        // The screen dies while its action is still suspended. The task must nevertheless complete
        // with true once the gate opens, and the late failure must leave the snack bar empty.
        delete pantalla.data();
        emit compuerta.abrir();
        QVERIFY(await(std::move(tarea)));
        QVERIFY(app.snackBar()->text().isEmpty());
    }

    void insigniaTomaSuColorDeLaHoja()
    {
        QWidget fondo;
        auto* insignia = crearInsignia(QStringLiteral("Pendiente"), Tono::ambar, &fondo);
        fondo.show();
        // Polishing applies the style to the widget, and the palette would not yet hold the tone's
        // colour without it.
        insignia->ensurePolished();
        QCOMPARE(insignia->palette().color(QPalette::WindowText), QColor::fromRgba(0xFFE8A23C));
        // There is no second ensurePolished call, so aplicarTono has to refresh the palette of an
        // already polished widget by itself.
        aplicarTono(insignia, Tono::verde);
        QCOMPARE(insignia->palette().color(QPalette::WindowText), QColor::fromRgba(0xFF1E9E6F));
    }
};

QTEST_MAIN(TstUiDataScreens)
#include "tst_ui_data_screens.moc"
