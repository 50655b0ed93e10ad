// The phone-pairing dialogs over the fake API with a real realtime channel: the pairing dialog
// of the sale, the remote scan dialog and the article form's phone scan.

#include "realtime/emparejamiento_fixture.h"

#include "support/captura.h"
#include "support/decodificar_qr.h"

#include "core/widgets/app_text_field.h"
#include "core/widgets/codigo_qr.h"
#include "models/lectura_json.h"
#include "screens/articulos/articulo_form_screen.h"
#include "screens/articulos/widgets/remote_scan_dialog.h"
#include "screens/ventas/widgets/pairing_dialog.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using Estado = PanelDeEmparejamiento::Estado;
Q_DECLARE_METATYPE(Estado)

namespace {
// One of the two dialogs, open until the end of the scope.
struct Abierto {
    std::unique_ptr<QDialog> dialogo;
    PanelDeEmparejamiento* panel;
    ReverbClient* cliente;

    Abierto(ProviderContainer& c, bool escaneo)
    {
        if (escaneo) {
            auto* d = new RemoteScanDialog(c);
            dialogo.reset(d);
            panel = d->panel();
            cliente = d->cliente();
        } else {
            auto* d = new PairingDialog(c);
            dialogo.reset(d);
            panel = d->panel();
            cliente = d->cliente();
        }
        dialogo->show();
    }
    ~Abierto()
    {
        dialogo.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    template <class D>
    D* como() const
    {
        return static_cast<D*>(dialogo.get());
    }
    QPushButton* boton(const char* nombre) const { return dialogo->findChild<QPushButton*>(QString::fromLatin1(nombre)); }
    // Waits until the channel of the session is joined.
    bool escuchando() const
    {
        return QTest::qWaitFor([this] { return cliente->canalListo(); }, 5000);
    }
};

QString contenidoDelQr(PanelDeEmparejamiento* panel)
{
    const QStringList leidos = decodificarQr(panel->qr()->grab().toImage());
    return leidos.size() == 1 ? leidos.first() : leidos.join(QLatin1Char('|'));
}
} // namespace

class TstRealtimeDialogos : public QObject {
    Q_OBJECT

    std::unique_ptr<Emparejamiento> f;

private slots:
    void init()
    {
        f = std::make_unique<Emparejamiento>();
        const QString fallo = f->iniciar();
        if (!fallo.isEmpty())
            QSKIP(qPrintable(fallo));
        QVERIFY(f->ingresar());
        f->server.requests.clear();
    }
    void cleanup() { f.reset(); }

    // First opening creates and stores a session and shows its QR code; a stored session that
    // the server accepts is reused without a QR code, one it refuses (or half of one) is
    // replaced. The channel joined is always that of the session in use.
    void sesionAlAbrir_data()
    {
        QTest::addColumn<bool>("escaneo");
        // Empty: nothing stored under that key.
        QTest::addColumn<QString>("idGuardado");
        QTest::addColumn<QString>("tokenGuardado");
        QTest::addColumn<bool>("aceptada");
        QTest::addColumn<Estado>("estado");
        QTest::addColumn<int>("pareos");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("token");
        const QString nada, id9 = QStringLiteral("s9"), token9 = QStringLiteral("token-9");
        for (const bool escaneo : {false, true}) {
            const QString d = escaneo ? QStringLiteral("escanear: ") : QStringLiteral("emparejar: ");
            const auto fila = [&](const char* nombre) -> QTestData& {
                return QTest::newRow(qPrintable(d + QString::fromUtf8(nombre))) << escaneo;
            };
            fila("nada guardado") << nada << nada << false << Estado::qr << 0 << "s1" << "token-1";
            fila("guardada y aceptada") << id9 << token9 << true << Estado::emparejado << 1 << "s9" << "token-9";
            fila("guardada y rechazada") << id9 << token9 << false << Estado::qr << 1 << "s1" << "token-1";
            fila("solo el id") << id9 << nada << true << Estado::qr << 0 << "s1" << "token-1";
            fila("solo el token") << nada << token9 << true << Estado::qr << 0 << "s1" << "token-1";
        }
    }
    void sesionAlAbrir()
    {
        QFETCH(bool, escaneo);
        QFETCH(QString, idGuardado);
        QFETCH(QString, tokenGuardado);
        QFETCH(bool, aceptada);
        QFETCH(Estado, estado);
        QFETCH(int, pareos);
        QFETCH(QString, id);
        QFETCH(QString, token);
        f->guardarSesion(idGuardado, tokenGuardado);
        if (aceptada)
            f->aceptados.insert(QStringLiteral("token-9"));
        Abierto d(f->container, escaneo);
        QTRY_COMPARE(d.panel->estado(), estado);
        QVERIFY(d.escuchando());
        QCOMPARE(f->server.count("POST", QStringLiteral("/sesiones-pos/parear")), pareos);
        QCOMPARE(f->server.count("POST", QStringLiteral("/sesiones-pos")), estado == Estado::qr ? 1 : 0);
        if (pareos)
            QVERIFY(f->server.requestsTo("POST", QStringLiteral("/sesiones-pos/parear")).first().json() ==
                    (Json{{"pairing_token", "token-9"}}));
        QCOMPARE(f->guardado("sesion_pos_id"), id);
        QCOMPARE(f->guardado("sesion_pos_pairing_token"), token);
        QCOMPARE(f->canalesAutorizados(), QStringList{QStringLiteral("private-sesion-pos.") + id});
        if (estado == Estado::qr)
            QCOMPARE(contenidoDelQr(d.panel), QStringLiteral("vestra-pos:") + token);
        else
            QVERIFY(d.boton("usarOtroCelular")->isVisible());
        QVERIFY(!d.panel->avisoDeCanalVisible());
    }

    // "Usar otro celular" forgets the stored session, waits, and shows the QR code of a new one
    // whose channel it joins; the old channel hears nothing more.
    void usarOtroCelular()
    {
        f->guardarSesion(QStringLiteral("s9"), QStringLiteral("token-9"));
        f->aceptados.insert(QStringLiteral("token-9"));
        Abierto d(f->container, false);
        QTRY_COMPARE(d.panel->estado(), Estado::emparejado);
        QVERIFY(d.escuchando());
        d.boton("usarOtroCelular")->click();
        QTRY_COMPARE(d.panel->estado(), Estado::qr);
        QVERIFY(d.escuchando());
        QCOMPARE(f->guardado("sesion_pos_id"), QStringLiteral("s1"));
        QCOMPARE(contenidoDelQr(d.panel), QStringLiteral("vestra-pos:token-1"));
        QCOMPARE(f->canalesAutorizados(), (QStringList{QStringLiteral("private-sesion-pos.s9"), QStringLiteral("private-sesion-pos.s1")}));
        QTRY_COMPARE(f->escanearDesdeElCelular(QStringLiteral("s9"), QStringLiteral("viejo")), 0);
    }

    // Every scanned code is looked up: an article of the shop adds one unit (the same code twice
    // makes one line of 2), anything else only a log line; nothing from the channel is trusted.
    void codigosEscaneados_data()
    {
        QTest::addColumn<FakeAnswer>("respuesta");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<qint64>("unidades");
        QTest::newRow("artículo propio dos veces")
            << FakeAnswer::json(articuloPropio("a1", "Yerba 1 kg"))
            << QStringList{QStringLiteral("✓ Yerba 1 kg"), QStringLiteral("✓ Yerba 1 kg")} << qint64(2);
        QTest::newRow("desconocido") << FakeAnswer::json(404, Json{{"message", "No encontrado"}})
                                     << QStringList(2, QStringLiteral("✗ 7791 — no encontrado, cargalo primero")) << qint64(0);
        QTest::newRow("solo una sugerencia")
            << FakeAnswer::json(Json{{"origen", "catalogo"}, {"sugerencia", Json{{"descripcion", "Yerba"}}}})
            << QStringList(2, QStringLiteral("✗ 7791 — no encontrado, cargalo primero")) << qint64(0);
        // A second unit would take the total past what a shop can hold: refused, and logged why.
        Json alTope = articuloPropio("a1", "Yerba 1 kg");
        alTope["articulo"]["precio_venta"] = lectura::kMontoMaximo;
        QTest::newRow("al precio más alto, dos veces")
            << FakeAnswer::json(alTope)
            << QStringList{QStringLiteral("✗ 7791 — El total de la venta no puede pasar de $ 10.000.000.000.000."),
                           QStringLiteral("✓ Yerba 1 kg")}
            << qint64(1);
        QTest::newRow("la búsqueda falla") << FakeAnswer::json(500, Json{{"message", "Error"}})
                                           << QStringList(2, QStringLiteral("✗ 7791 — error al buscar")) << qint64(0);
    }
    void codigosEscaneados()
    {
        QFETCH(FakeAnswer, respuesta);
        QFETCH(QStringList, log);
        QFETCH(qint64, unidades);
        f->alBuscar(QStringLiteral("7791"), respuesta);
        Abierto d(f->container, false);
        QTRY_COMPARE(d.panel->estado(), Estado::qr);
        QVERIFY(d.escuchando());
        QCOMPARE(f->escanearDesdeElCelular(QStringLiteral("s1"), QStringLiteral("7791")), 1);
        QCOMPARE(f->escanearDesdeElCelular(QStringLiteral("s1"), QStringLiteral("7791")), 1);
        QTRY_COMPARE(d.como<PairingDialog>()->log(), log);
        const auto carrito = f->container.read(cartProvider)->state();
        QCOMPARE(carrito.isEmpty() ? qint64(0) : carrito.first().cantidad, unidades);
        QVERIFY(carrito.size() <= 1);
        QCOMPARE(f->server.count("GET", QStringLiteral("/articulos/buscar-codigo/7791")), 2);
        if (unidades == 2)
            QVERIFY(guardarCaptura(d.dialogo.get(), QStringLiteral("emparejar_celular_log")));
    }

    // After closing, the phone's codes reach nobody and the cart stays as it was.
    void cerrarDejaDeEscuchar()
    {
        f->alBuscar(QStringLiteral("7791"), FakeAnswer::json(articuloPropio("a1", "Yerba 1 kg")));
        Abierto d(f->container, false);
        QTRY_COMPARE(d.panel->estado(), Estado::qr);
        QVERIFY(d.escuchando());
        d.boton("listoButton")->click();
        QVERIFY(!d.dialogo->isVisible());
        QTRY_COMPARE(f->escanearDesdeElCelular(QStringLiteral("s1"), QStringLiteral("7791")), 0);
        QCOMPARE(f->server.count("GET", QStringLiteral("/articulos/buscar-codigo/7791")), 0);
        QVERIFY(f->container.read(cartProvider)->state().isEmpty());
        QCOMPARE(f->guardado("sesion_pos_id"), QStringLiteral("s1"));
    }

    // A start that fails shows why in red and nothing else; without a signed-in token nothing is
    // sent at all.
    void inicioFallido_data()
    {
        QTest::addColumn<bool>("escaneo");
        QTest::addColumn<bool>("sinToken");
        QTest::addColumn<QString>("texto");
        QTest::newRow("emparejar sin sesión") << false << true << "No pudimos iniciar el emparejamiento: Sesión no válida.";
        QTest::newRow("escanear sin sesión") << true << true << "No pudimos iniciar el escaneo: Exception: Sesión no válida.";
        QTest::newRow("emparejar, falla la creación")
            << false << false << "No pudimos iniciar el emparejamiento: ";
        QTest::newRow("escanear, falla la creación") << true << false << "No pudimos iniciar el escaneo: ";
    }
    void inicioFallido()
    {
        QFETCH(bool, escaneo);
        QFETCH(bool, sinToken);
        QFETCH(QString, texto);
        if (sinToken)
            f->store->values.clear();
        else
            f->respuestaDeCreacion = FakeAnswer::json(500, Json{{"message", "Se cayó el servidor."}});
        Abierto d(f->container, escaneo);
        PanelDeEmparejamiento* panel = d.panel;
        QTRY_COMPARE(panel->estado(), Estado::error);
        if (sinToken) {
            QCOMPARE(panel->textoDeError(), texto);
            QVERIFY(f->server.requests.isEmpty());
        } else {
            QVERIFY2(panel->textoDeError().startsWith(texto) && panel->textoDeError().size() > texto.size(),
                     qPrintable(panel->textoDeError()));
            QVERIFY(!f->store->values.contains(QStringLiteral("sesion_pos_id")));
        }
        QVERIFY(!d.boton("usarOtroCelular")->isVisible());
        if (sinToken)
            QVERIFY(guardarCaptura(d.dialogo.get(), escaneo ? QStringLiteral("escanear_celular_error")
                                                            : QStringLiteral("emparejar_celular_error")));
    }

    // A channel the API refuses to authorise: the dialog says codes cannot arrive yet, instead
    // of looking ready.
    void canalRechazado()
    {
        f->autorizar = false;
        Abierto d(f->container, false);
        QTRY_COMPARE(d.panel->estado(), Estado::qr);
        QTRY_VERIFY(d.panel->avisoDeCanalVisible());
        QVERIFY(!d.cliente->canalListo());
        QVERIFY(guardarCaptura(d.dialogo.get(), QStringLiteral("emparejar_celular_sin_canal")));
    }

    // The remote scan closes once, with the first code, however fast the next one follows;
    // "Cancelar" (or Escape) closes with nothing and keeps the stored session. Either way the
    // channel closes.
    void escaneoRemoto_data()
    {
        QTest::addColumn<int>("cierre");
        QTest::newRow("dos códigos seguidos") << 0;
        QTest::newRow("cancelar") << 1;
        QTest::newRow("escape") << 2;
    }
    void escaneoRemoto()
    {
        QFETCH(int, cierre);
        const bool cancelar = cierre != 0;
        Abierto d(f->container, true);
        QSignalSpy cerrado(d.dialogo.get(), &QDialog::finished);
        QTRY_COMPARE(d.panel->estado(), Estado::qr);
        QVERIFY(d.escuchando());
        QVERIFY(guardarCaptura(d.dialogo.get(), QStringLiteral("escanear_celular_qr")));
        if (cancelar) {
            if (cierre == 1)
                d.boton("cancelarButton")->click();
            else
                QTest::keyClick(d.dialogo.get(), Qt::Key_Escape);
            QCOMPARE(d.como<RemoteScanDialog>()->codigo(), std::nullopt);
            QCOMPARE(d.dialogo->result(), int(QDialog::Rejected));
        } else {
            QCOMPARE(f->escanearDesdeElCelular(QStringLiteral("s1"), QStringLiteral("primero")), 1);
            f->escanearDesdeElCelular(QStringLiteral("s1"), QStringLiteral("segundo"));
            QTRY_COMPARE(cerrado.size(), 1);
            QCOMPARE(d.como<RemoteScanDialog>()->codigo(), QStringLiteral("primero"));
            QCOMPARE(d.dialogo->result(), int(QDialog::Accepted));
        }
        QTRY_COMPARE(f->escanearDesdeElCelular(QStringLiteral("s1"), QStringLiteral("tarde")), 0);
        QCOMPARE(cerrado.size(), 1);
        QCOMPARE(f->guardado("sesion_pos_id"), QStringLiteral("s1"));
    }

    // The article form's phone scan puts the code into "Código de barras" and looks it up.
    void formularioEscaneaConElCelular()
    {
        f->alBuscar(QStringLiteral("7790000000017"), FakeAnswer::json(Json{{"origen", "catalogo"},
                                                                          {"sugerencia", Json{{"descripcion", "Yerba"}}}}));
        auto* form = f->abrir(new ArticuloFormScreen(f->container));
        QVERIFY(form);
        auto* boton = form->findChild<QToolButton*>(QStringLiteral("articuloEscanearCelular"));
        QVERIFY(boton && boton->isEnabled());
        QCOMPARE(boton->toolTip(), QStringLiteral("Escanear con el celular"));
        boton->click();
        RemoteScanDialog* dialogo = nullptr;
        QTRY_VERIFY((dialogo = f->app->findChild<RemoteScanDialog*>()) != nullptr);
        QTRY_VERIFY(dialogo->cliente()->canalListo());
        QCOMPARE(f->escanearDesdeElCelular(QStringLiteral("s1"), QStringLiteral("7790000000017")), 1);
        auto* codigo = form->findChild<AppTextField*>(QStringLiteral("articulo_codigo_barras"));
        QTRY_COMPARE(codigo->text(), QStringLiteral("7790000000017"));
        QTRY_COMPARE(f->server.count("GET", QStringLiteral("/articulos/buscar-codigo/7790000000017")), 1);
        QTRY_COMPARE(f->snack(), QStringLiteral("Datos completados automáticamente."));
        QTRY_VERIFY(f->app->findChild<RemoteScanDialog*>() == nullptr);
    }

    // The paired state of both dialogs, for a person to look at.
    void capturasEmparejado()
    {
        f->guardarSesion(QStringLiteral("s9"), QStringLiteral("token-9"));
        f->aceptados.insert(QStringLiteral("token-9"));
        {
            Abierto d(f->container, false);
            QTRY_COMPARE(d.panel->estado(), Estado::emparejado);
            QVERIFY(d.escuchando());
            QVERIFY(guardarCaptura(d.dialogo.get(), QStringLiteral("emparejar_celular_ya_emparejado")));
        }
        Abierto r(f->container, true);
        QTRY_COMPARE(r.panel->estado(), Estado::emparejado);
        QVERIFY(guardarCaptura(r.dialogo.get(), QStringLiteral("escanear_celular_ya_emparejado")));
            }

    void capturaQrEmparejar()
    {
        Abierto d(f->container, false);
        QTRY_COMPARE(d.panel->estado(), Estado::qr);
        QVERIFY(d.escuchando());
        QVERIFY(guardarCaptura(d.dialogo.get(), QStringLiteral("emparejar_celular_qr")));
        // What a phone camera would read from the screenshot itself.
        QCOMPARE(decodificarQr(d.dialogo->grab().toImage()), QStringList{QStringLiteral("vestra-pos:token-1")});
    }
};

QTEST_MAIN(TstRealtimeDialogos)
#include "tst_realtime_dialogos.moc"
