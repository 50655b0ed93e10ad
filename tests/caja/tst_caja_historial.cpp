// The register history: what each row says and in which colour, and the screen's states over the
// fake API (read once per run, read again on "Actualizar").
#include "caja_pantalla.h"

#include "screens/caja/caja_historial_screen.h"
#include "screens/caja/widgets/caja_historial_item.h"
#include "support/captura.h"

#include <QListView>
#include <QToolButton>

namespace {
// Wraps the rows in a paged answer. The page counters are fixed (page 1 of 3, 40 in total)
// whatever the rows, so a row count expected by a test follows from the rows given and not from
// "total".
Json pagina(Json cajas)
{
    return Json{{"data", std::move(cajas)}, {"current_page", 1}, {"last_page", 3}, {"total", 40}};
}

// Starts from a closed register with 500000 cents and lets `extra` win on equal keys: {"estado":
// "abierta"} replaces "cerrada". `extra` must be an object, an empty one for a plain register.
Json caja(const char* id, Json extra)
{
    Json c{{"id", id}, {"monto_inicial", 500000}, {"estado", "cerrada"}};
    c.update(extra);
    return c;
}

// One row per case: open, short, over, and closed with no difference. The order matters, because
// `leidoUnaVez` expects c2 at index 1 and four rows in all.
Json historial()
{
    return Json::array({caja("c3", {{"estado", "abierta"}, {"nombre_dispositivo", "Caja 2"}, {"usuario", {{"name", "Ana"}}}}),
                        caja("c2", {{"cerrada_at", "2026-03-05T09:05:00"}, {"diferencia", -1250}, {"nombre_dispositivo", "Caja 1"},
                                    {"usuario", {{"name", "Beto"}}}}),
                        caja("c1", {{"cerrada_at", "2026-03-04T21:40:00"}, {"diferencia", 300}, {"usuario", {{"name", "Ana"}}}}),
                        caja("c0", {{"cerrada_at", "2026-03-03T20:00:00"}, {"monto_inicial", 0}})});
}

// The list is looked up by name on each call instead of being kept, since `leidoUnaVez` pops the
// screen and pushes a new one with its own list.
struct Historial : CajaPantalla {
    using CajaPantalla::CajaPantalla;
    void abrir() { push(new CajaHistorialScreen(s.container)); }
    QListView* lista() const { return hijo<QListView>("historialLista"); }
    int lecturas() { return s.server.count("GET", u"/caja/historial"_s); }
};
} // namespace

class TstCajaHistorial : public QObject {
    Q_OBJECT

private slots:
    void fila_data()
    {
        QTest::addColumn<Json>("registro");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("subtitulo");
        QTest::addColumn<QString>("diferencia"); // "" for an open register
        QTest::addColumn<QRgb>("color");
        // This record carries a difference of 500 and still expects none: while the register is
        // open, the state decides and the amount is ignored.
        QTest::newRow("abierta") << caja("a", {{"estado", "abierta"}, {"nombre_dispositivo", "Caja 2"}, {"usuario", {{"name", "Ana"}}},
                                               {"diferencia", 500}})
                                 << u"Abierta"_s << u"Caja 2 · Ana · Inicial: $5000.00"_s << QString() << QRgb(0);
        // With no device or user name, the subtitle drops those parts together with their
        // separators. The minus sign goes after the currency sign: -1250 cents reads $-12.50.
        QTest::newRow("faltante") << caja("b", {{"cerrada_at", "2026-03-05T09:05:00"}, {"diferencia", -1250}})
                                  << u"Cerrada — 05/03/2026 09:05"_s << u"Inicial: $5000.00"_s << u"$-12.50"_s << QRgb(0xFFE0505F);
        QTest::newRow("sobrante") << caja("c", {{"cerrada_at", "2026-12-31T23:59:00"}, {"diferencia", 300}, {"usuario", {{"name", "Ana"}}}})
                                  << u"Cerrada — 31/12/2026 23:59"_s << u"Ana · Inicial: $5000.00"_s << u"$3.00"_s << QRgb(0xFFE8A23C);
        // A closed register with no difference reads as $0.00 in the same colour as a real zero,
        // which the next row checks. 5 cents must keep its leading zeros: $0.05.
        QTest::newRow("sin diferencia ni fecha") << caja("d", {{"monto_inicial", 5}})
                                                 << u"Cerrada — -"_s << u"Inicial: $0.05"_s << u"$0.00"_s << QRgb(0xFF1E9E6F);
        QTest::newRow("diferencia cero") << caja("e", {{"diferencia", 0}, {"nombre_dispositivo", "Caja 1"}})
                                         << u"Cerrada — -"_s << u"Caja 1 · Inicial: $5000.00"_s << u"$0.00"_s << QRgb(0xFF1E9E6F);
    }
    void fila()
    {
        QFETCH(Json, registro);
        QFETCH(QString, titulo);
        QFETCH(QString, subtitulo);
        QFETCH(QString, diferencia);
        QFETCH(QRgb, color);
        const CajaModel c = CajaModel::fromJson(registro);
        QCOMPARE(CajaHistorialItem::titulo(c), titulo);
        QCOMPARE(CajaHistorialItem::subtitulo(c), subtitulo);
        const auto d = CajaHistorialItem::diferencia(c);
        // An empty expected text means no value at all. The colour is compared only when there is
        // one, so the QRgb(0) of the open row is just a filler.
        QCOMPARE(d.has_value(), !diferencia.isEmpty());
        if (d) {
            QCOMPARE(d->first, diferencia);
            QCOMPARE(d->second, color);
        }
    }

    // The closing time is written in local time, whatever zone the server wrote it in.
    void fechaEnHoraLocal()
    {
        // The expected text is converted here too, so the test holds in whatever zone the machine
        // runs. A missing date reads "-".
        const QDateTime utc(QDate(2026, 3, 5), QTime(12, 5), Qt::UTC);
        QCOMPARE(CajaHistorialItem::formatFecha(utc), utc.toLocalTime().toString(u"dd/MM/yyyy HH:mm"_s));
        QCOMPARE(CajaHistorialItem::formatFecha(std::nullopt), u"-"_s);
    }

    // Read once per run: coming back shows the page at once; "Actualizar" reads it again.
    void leidoUnaVez()
    {
        Historial f;
        f.server().on("GET", u"/caja/historial"_s, FakeAnswer::json(pagina(historial())));
        f.abrir();
        // The -1 stands for "not shown yet" and keeps the wait going. The pointer is tested first
        // because the lookup may find no list.
        QTRY_COMPARE(f.lista() && f.lista()->isVisibleTo(f.app.get()) ? f.lista()->model()->rowCount() : -1, 4);
        QVERIFY(f.server().requestsTo("GET", u"/caja/historial"_s).front().query.isEmpty());
        QCOMPARE(f.lista()->model()->index(1, 0).data().toString(), u"Cerrada — 05/03/2026 09:05"_s);
        f.nav()->pop();
        f.abrir();
        QTRY_VERIFY(f.lista()->isVisibleTo(f.app.get()));
        QCOMPARE(f.lista()->model()->rowCount(), 4);
        // The second screen is a new object, yet the count stays at 1, so the page it shows
        // outlived the first screen.
        QCOMPARE(f.lecturas(), 1);
        // The new answer has a single row, so going from 4 rows to 1 shows that the second read
        // reached the list and was not merely sent.
        f.server().on("GET", u"/caja/historial"_s, FakeAnswer::json(pagina(Json::array({caja("c9", Json::object())}))));
        f.hijo<QToolButton>("actualizarButton")->click();
        QTRY_COMPARE(f.lista()->model()->rowCount(), 1);
        QCOMPARE(f.lecturas(), 2);
    }

    void estados_data()
    {
        QTest::addColumn<FakeAnswer>("respuesta");
        QTest::addColumn<QString>("aviso");
        QTest::newRow("vacío") << FakeAnswer::json(pagina(Json::array())) << u"Todavía no hay cajas registradas."_s;
        // A page of the wrong shape is not asked again.
        QTest::newRow("sin página") << FakeAnswer::json(Json::array()) << u"No pudimos cargar el historial."_s;
        // The page itself is well formed but its record has a numeric id and no other fields: one
        // bad record turns the whole page into the error notice.
        QTest::newRow("registro inválido") << FakeAnswer::json(pagina(Json::array({Json{{"id", 1}}})))
                                           << u"No pudimos cargar el historial."_s;
    }
    void estados()
    {
        QFETCH(FakeAnswer, respuesta);
        QFETCH(QString, aviso);
        Historial f;
        f.server().on("GET", u"/caja/historial"_s, respuesta);
        f.abrir();
        QTRY_VERIFY(f.visible("historialAviso"));
        QCOMPARE(f.texto("historialAviso"), aviso);
        // Notice and list exclude each other; the retry below has to bring the list back after
        // each of the three answers.
        QVERIFY(!f.lista()->isVisibleTo(f.app.get()));
        // "Actualizar" tries again.
        f.server().on("GET", u"/caja/historial"_s, FakeAnswer::json(pagina(historial())));
        f.hijo<QToolButton>("actualizarButton")->click();
        QTRY_VERIFY(f.lista()->isVisibleTo(f.app.get()));
    }

    void capturas_data()
    {
        QTest::addColumn<QSize>("tamano");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("800x700") << QSize(800, 700);
    }
    void capturas()
    {
        QFETCH(QSize, tamano);
        Historial f({u"admin_comercio"_s}, {}, tamano);
        f.server().on("GET", u"/caja/historial"_s, FakeAnswer::json(pagina(historial())));
        f.abrir();
        QTRY_VERIFY(f.lista()->isVisibleTo(f.app.get()));
        // The row's tag becomes part of the capture's name, as in caja_historial_1280x800, so
        // renaming a row renames its image.
        QVERIFY(guardarCaptura(f.app.get(), u"caja_historial_"_s + QString::fromLatin1(QTest::currentDataTag())));
    }
};

QTEST_MAIN(TstCajaHistorial)
#include "tst_caja_historial.moc"
