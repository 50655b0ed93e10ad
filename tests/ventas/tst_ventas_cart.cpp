/*
 * Checks a sales cart and its arithmetic: which lines it holds, when it beeps and publishes, and
 * how amounts behave at the edges of 64 bits. The cart tests drive a CartNotifier, mostly with its
 * beep replaced by a counter, and compare its state afterwards; one reads the cart and its total
 * through a ProviderContainer. The total and discount functions are fed tables of extreme values
 * without a notifier. The last tests cover the bundled wav and the player, with and without its
 * module.
 */
#include "ventas_fixture.h"

#include "core/sonido/pitido.h"
#include "models/lectura_json.h"
#include "providers/cart_providers.h"

#include <QFile>
#include <QtEndian>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

namespace {
using Lineas = QList<std::pair<QString, qint64>>;
using Precios = QList<std::pair<qint64, qint64>>; // price in force, units

// Reduces the cart to id and quantity pairs in line order, so one comparison covers content, order
// and number of lines. Prices are left out, so a test that cares about them has to look at the
// articles itself.
Lineas lineas(const CartNotifier& carrito)
{
    Lineas out;
    for (const CartItem& l : carrito.state())
        out.append({l.articulo.id, l.cantidad});
    return out;
}

// A cart whose beeps are counted instead of played.
struct CarritoContado {
    // Declared before the cart because the cart's callback increments it. That callback captures
    // this, so a copied or moved CarritoContado would still count into the original; tests
    // construct it in place.
    int pitidos = 0;
    CartNotifier carrito{[this] { ++pitidos; }};
};
} // namespace

class TstVentasCart : public QObject {
    Q_OBJECT

private slots:
    void agregarElMismoArticuloSumaUnaUnidadYPitaCadaVez()
    {
        CarritoContado c;
        QSignalSpy cambios(&c.carrito, &Notifier::changed);
        c.carrito.agregar(articulo("a1", 1000));
        c.carrito.agregar(articulo("a2", 500));
        // A newer price of the same article is not taken: the line keeps its first article.
        c.carrito.agregar(articulo("a1", 1200));
        QCOMPARE(lineas(c.carrito), (Lineas{{u"a1"_s, 2}, {u"a2"_s, 1}}));
        QCOMPARE(c.carrito.state()[0].articulo.precioVigente, 1000);
        // Two units at 1000 centavos make 2000, that is 20.0 pesos; taking the later price for the
        // whole line would give 24.0.
        QCOMPARE(c.carrito.state()[0].subtotalPesos(), 20.0);
        QCOMPARE(c.pitidos, 3);
        QCOMPARE(cambios.count(), 3);
    }

    void cambiarCantidad_data()
    {
        // Each row starts from a1 with 2 units and a2 with 1, as built in the test body.
        QTest::addColumn<QString>("articuloId");
        QTest::addColumn<qint64>("cantidad");
        QTest::addColumn<Lineas>("esperado");
        QTest::newRow("nueva cantidad") << u"a1"_s << qint64(5) << Lineas{{u"a1"_s, 5}, {u"a2"_s, 1}};
        // Zero and negative quantities both drop the line instead of keeping it with that number.
        QTest::newRow("restar la última unidad") << u"a2"_s << qint64(0) << Lineas{{u"a1"_s, 2}};
        QTest::newRow("negativa") << u"a1"_s << qint64(-3) << Lineas{{u"a2"_s, 1}};
        QTest::newRow("artículo que no está") << u"zz"_s << qint64(4) << Lineas{{u"a1"_s, 2}, {u"a2"_s, 1}};
    }
    void cambiarCantidad()
    {
        QFETCH(QString, articuloId);
        QFETCH(qint64, cantidad);
        QFETCH(Lineas, esperado);
        CarritoContado c;
        c.carrito.agregar(articulo("a1", 1000));
        c.carrito.agregar(articulo("a1", 1000));
        c.carrito.agregar(articulo("a2", 500));
        QSignalSpy cambios(&c.carrito, &Notifier::changed);
        c.carrito.actualizarCantidad(articuloId, cantidad);
        QCOMPARE(lineas(c.carrito), esperado);
        QCOMPARE(cambios.count(), 1); // a new list is published even when nothing changed
        QCOMPARE(c.pitidos, 3);
    }

    // A change that would take the total past what a shop can hold is refused: the cart keeps
    // its lines, publishes nothing and does not beep. Up to the bound it is taken.
    void totalFueraDeRango_data()
    {
        QTest::addColumn<Precios>("antes"); // lines "0", "1", ... with their price and units
        QTest::addColumn<QString>("cambio"); // "+N": add article N (price P as "+N@P"); "N=Q": set units
        QTest::addColumn<bool>("aceptado");
        constexpr qint64 M = lectura::kMontoMaximo;
        constexpr qint64 max64 = std::numeric_limits<qint64>::max();
        QTest::newRow("el máximo, dos veces") << Precios{{M, 1}} << u"+0"_s << false;
        QTest::newRow("un centavo de más") << Precios{{M, 1}} << u"+1@1"_s << false;
        QTest::newRow("justo el máximo") << Precios{{M - 1, 1}} << u"+1@1"_s << true;
        QTest::newRow("precio de 64 bits") << Precios{} << u"+0@9223372036854775807"_s << false;
        // M / 4 times 5 is a quarter over M, while times 4 in the next row lands exactly on it,
        // because M divides evenly by 4.
        QTest::newRow("cantidad que se pasa") << Precios{{M / 4, 1}} << u"0=5"_s << false;
        QTest::newRow("cantidad hasta el máximo") << Precios{{M / 4, 1}} << u"0=4"_s << true;
        QTest::newRow("cantidad de 64 bits") << Precios{{1999, 1}} << u"0=9223372036854775807"_s << false;
        // At price 0 the total stays 0 whatever the quantity, so the refusal here can only come
        // from the unit count: max64 + 1 does not fit in a qint64.
        QTest::newRow("sin precio, cantidad de 64 bits más una") << Precios{{0, max64}} << u"+0"_s << false;
        QTest::newRow("bajar siempre se puede") << Precios{{M / 2, 2}} << u"0=1"_s << true;
    }
    void totalFueraDeRango()
    {
        QFETCH(Precios, antes);
        QFETCH(QString, cambio);
        QFETCH(bool, aceptado);
        CarritoContado c;
        for (const auto& [precio, cantidad] : antes) {
            // The current number of lines becomes the next id, giving "0", "1" and so on, which is
            // how cambio refers to them.
            const QByteArray id = QByteArray::number(c.carrito.state().size());
            QVERIFY(c.carrito.agregar(articulo(id.constData(), precio)));
            // Adding already leaves one unit, so the quantity is set only when the row wants
            // another. Setup steps must be accepted too, or the case would start from the wrong
            // cart.
            if (cantidad != 1)
                QVERIFY(c.carrito.actualizarCantidad(QString::fromLatin1(id), cantidad));
        }
        const Lineas previas = lineas(c.carrito);
        const int pitidos = c.pitidos;
        QSignalSpy cambios(&c.carrito, &Notifier::changed);
        bool hecho = false;
        if (cambio.startsWith(u'+')) {
            // For "+1@1" this drops the plus and takes the text before the at sign, "1"; for "+0"
            // there is no separator and section returns the whole "0".
            const QString id = cambio.mid(1).section(u'@', 0, 0);
            const auto existente = std::find_if(c.carrito.state().begin(), c.carrito.state().end(),
                                                [&](const CartItem& l) { return l.articulo.id == id; });
            // Without an explicit price the article is added again at the price of its existing
            // line. existente is dereferenced only then, so a row without @ must name a line
            // listed in antes.
            const qint64 precio = cambio.contains(u'@') ? cambio.section(u'@', 1).toLongLong() : existente->articulo.precioVigente;
            hecho = c.carrito.agregar(articulo(id.toLatin1().constData(), precio));
        } else {
            hecho = c.carrito.actualizarCantidad(cambio.section(u'=', 0, 0), cambio.section(u'=', 1).toLongLong());
        }
        QCOMPARE(hecho, aceptado);
        QCOMPARE(cambios.count(), aceptado ? 1 : 0);
        // Only an accepted addition beeps; an accepted quantity change publishes but stays silent.
        QCOMPARE(c.pitidos, pitidos + (aceptado && cambio.startsWith(u'+') ? 1 : 0));
        if (!aceptado)
            QCOMPARE(lineas(c.carrito), previas);
        const qint64 total = totalDelCarrito(c.carrito.state());
        QVERIFY(total >= 0 && total <= lectura::kMontoMaximo);
        QVERIFY(!CartNotifier::kTotalFueraDeRango.isEmpty());
    }

    void quitarYVaciar()
    {
        CarritoContado c;
        c.carrito.agregar(articulo("a1", 1000));
        c.carrito.agregar(articulo("a2", 500));
        c.carrito.quitar(u"zz"_s);
        QCOMPARE(lineas(c.carrito), (Lineas{{u"a1"_s, 1}, {u"a2"_s, 1}}));
        c.carrito.quitar(u"a1"_s);
        QCOMPARE(lineas(c.carrito), (Lineas{{u"a2"_s, 1}}));
        c.carrito.vaciar();
        QVERIFY(c.carrito.state().isEmpty());
    }

    void totalSigueAlCarritoYElCarritoSobrevive()
    {
        ProviderContainer container;
        container.overrideWithValue(cartProvider, std::make_shared<CartNotifier>([] {}));
        QCOMPARE(*container.read(cartTotalProvider), 0);
        auto carrito = container.read(cartProvider);
        for (int i = 0; i < 3; ++i)
            carrito->agregar(articulo("a1", 1999));
        carrito->agregar(articulo("a2", 500));
        // 3 × 1999 + 500 = 6497. The total was already read once as 0, so this also shows that it
        // is not kept from that first read.
        QCOMPARE(*container.read(cartTotalProvider), 6497);
        {
            // A screen that watches the cart and goes away does not take the cart with it.
            QObject pantalla;
            auto sub = container.listen(cartProvider, &pantalla, [] {});
        }
        // Compares addresses: a recreated cart would be a different object, without the lines of
        // the sale.
        QCOMPARE(container.read(cartProvider).get(), carrito.get());
        carrito->actualizarCantidad(u"a1"_s, 1);
        QCOMPARE(*container.read(cartTotalProvider), 2499);
    }

    // Prices and quantities past what a shop can hold never wrap the total around: a line and
    // the sum stop at the largest amount, with their sign.
    void totalesExtremos_data()
    {
        QTest::addColumn<Precios>("lineas");
        QTest::addColumn<qint64>("total");
        constexpr qint64 M = lectura::kMontoMaximo;
        constexpr qint64 max64 = std::numeric_limits<qint64>::max();
        constexpr qint64 min64 = std::numeric_limits<qint64>::min();
        QTest::newRow("comunes") << Precios{{1999, 3}, {500, 1}} << qint64(6497);
        QTest::newRow("en el máximo") << Precios{{M, 1}} << M;
        QTest::newRow("precio de 64 bits") << Precios{{max64, 1}} << M;
        QTest::newRow("precio de 64 bits por dos") << Precios{{max64, 2}} << M;
        QTest::newRow("cantidad de 64 bits") << Precios{{1999, max64}} << M;
        QTest::newRow("la suma pasa el máximo") << Precios{{M, 1}, {M, 1}, {1, 1}} << M;
        // The line is capped at M first and the refund is subtracted from that, giving M - 5;
        // adding the raw values and capping only at the end would give M.
        QTest::newRow("el tope y luego una devolución") << Precios{{max64, 1}, {-5, 1}} << M - 5;
        QTest::newRow("negativo") << Precios{{-500, 2}, {300, 1}} << qint64(-700);
        QTest::newRow("negativo de 64 bits") << Precios{{min64, 1}} << -M;
        // -2 × max64 overflows on the negative side; the line stops at -M and the further -3 keeps
        // the sum there.
        QTest::newRow("negativo por cantidad de 64 bits") << Precios{{-2, max64}, {-3, 1}} << -M;
    }
    void totalesExtremos()
    {
        QFETCH(Precios, lineas);
        QFETCH(qint64, total);
        QList<CartItem> carrito;
        for (const auto& [precio, cantidad] : lineas) {
            // The item is built directly, without the notifier, which refuses totals past the
            // maximum; this way the functions see values the cart would not accept.
            carrito.append({articulo(QString::number(carrito.size()).toLatin1().constData(), precio), cantidad});
            const qint64 importe = carrito.last().importe();
            QVERIFY(importe >= -lectura::kMontoMaximo && importe <= lectura::kMontoMaximo);
            // An amount is negative exactly when price and quantity have opposite signs. The
            // formula treats quantity 0 as positive, so rows here need a nonzero quantity: for
            // -500 × 0 it would expect a negative amount.
            QCOMPARE(importe < 0, (precio < 0) != (cantidad < 0) && precio != 0);
            QCOMPARE(carrito.last().subtotalPesos(), double(importe) / 100.0);
        }
        QCOMPARE(totalDelCarrito(carrito), total);
    }

    // A whole-percent discount rounds halves away from zero and stays an amount a shop can hold;
    // the total after it stays between 0 and the total, even when the total is negative.
    void descuentoExtremo_data()
    {
        QTest::addColumn<qint64>("monto");
        QTest::addColumn<qint64>("porcentaje");
        QTest::addColumn<qint64>("descuento");
        QTest::addColumn<qint64>("neto");
        constexpr qint64 M = lectura::kMontoMaximo;
        constexpr qint64 max64 = std::numeric_limits<qint64>::max();
        constexpr qint64 min64 = std::numeric_limits<qint64>::min();
        // 905 × 10 / 100 = 90.5, rounded away from zero to 91, and 905 - 91 = 814.
        QTest::newRow("10 % de 905") << qint64(905) << qint64(10) << qint64(91) << qint64(814);
        // -90.5 goes to -91. Subtracting that would raise the total to 996, so the net is held at
        // 905.
        QTest::newRow("-10 % de 905") << qint64(905) << qint64(-10) << qint64(-91) << qint64(905);
        QTest::newRow("150 %") << qint64(905) << qint64(150) << qint64(1358) << qint64(0);
        QTest::newRow("7 % sin redondeo binario") << qint64(123456789) << qint64(7) << qint64(8641975) << qint64(114814814);
        QTest::newRow("33 % del máximo, exacto") << M << qint64(33) << qint64(330000000000000) << qint64(670000000000000);
        // The exact discount is 329999999999999.67, which rounds to the same amount as the row
        // above; the net is one less because the total is.
        QTest::newRow("33 % de uno menos que el máximo") << M - 1 << qint64(33) << qint64(330000000000000) << qint64(669999999999999);
        QTest::newRow("porcentaje de 64 bits") << qint64(1000) << max64 << M << qint64(0);
        QTest::newRow("porcentaje negativo de 64 bits") << qint64(1000) << min64 << -M << qint64(1000);
        QTest::newRow("200 % del máximo") << M << qint64(200) << M << qint64(0);
        // The discount keeps the sign of the total, -100. The difference would be -900, and a
        // negative result becomes 0.
        QTest::newRow("total negativo") << qint64(-1000) << qint64(10) << qint64(-100) << qint64(0);
        QTest::newRow("total negativo sin descuento") << qint64(-1000) << qint64(0) << qint64(0) << qint64(0);
        QTest::newRow("el mínimo con porcentaje de 64 bits") << -M << max64 << -M << qint64(0);
    }
    void descuentoExtremo()
    {
        QFETCH(qint64, monto);
        QFETCH(qint64, porcentaje);
        QFETCH(qint64, descuento);
        QFETCH(qint64, neto);
        QCOMPARE(descuentoDe(monto, porcentaje), descuento);
        // Uses the expected discount, not the computed one, so a failure here points at
        // netoConDescuento alone.
        QCOMPARE(netoConDescuento(monto, descuento), neto);
    }

    void elPitidoEsUnWavCortoYSinAudioNoFalla()
    {
        QFile wav(u":/audio/beep.wav"_s);
        QVERIFY(wav.open(QIODevice::ReadOnly));
        const QByteArray datos = wav.readAll();
        QVERIFY(datos.startsWith("RIFF") && datos.mid(8, 8) == "WAVEfmt ");
        const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(datos.constData() + at); };
        const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(datos.constData() + at); };
        QCOMPARE(u16(20), 1); // PCM
        QCOMPARE(u16(34), 16);
        // Data size divided by bytes per second. The fixed offsets hold only for the plain 44-byte
        // header, with a 16-byte fmt chunk followed directly by the data chunk. For example, 8820
        // bytes at 88200 per second last 0.1 s.
        const double segundos = double(u32(40)) / u32(28);
        QVERIFY2(segundos > 0.03 && segundos < 0.2, qPrintable(QString::number(segundos)));

        // The real player, on a machine that may have no audio device at all.
        ProviderContainer container;
        auto carrito = container.read(cartProvider);
        carrito->agregar(articulo("a1", 1000));
        carrito->agregar(articulo("a1", 1000));
        QCoreApplication::processEvents();
        QCOMPARE(lineas(*carrito), (Lineas{{u"a1"_s, 2}}));
    }

    // The player lives in a module loaded on demand: found beside the executable it plays the
    // wav; missing, the cart is only silent.
    void elPitidoSeCargaDelModuloOFaltaSinFallar()
    {
        QObject conModulo;
        // conModulo is passed as the owner, and the effect is then looked for among its children.
        // ORDAVIO_BIN_DIR must lead to the module, otherwise that lookup fails the test.
        const auto pitar = crearPitido(&conModulo, qEnvironmentVariable("ORDAVIO_BIN_DIR"));
        QObject* efecto = conModulo.findChild<QObject*>();
        QVERIFY(efecto);
        QCOMPARE(efecto->metaObject()->className(), "QSoundEffect");
        QCOMPARE(efecto->property("source").toUrl(), QUrl(u"qrc:/audio/beep.wav"_s));
        pitar();
        // Gone once its sound is read: deleted mid-read, the player's own loader leaks its request.
        QTRY_VERIFY(efecto->property("status").toInt() >= 2); // Ready or Error
        // Deleting the child also detaches it from conModulo, so it is not destroyed twice.
        delete efecto;
        pitar(); // the player may go before the cart does

        QObject sinModulo;
        QTemporaryDir vacia;
        const auto silencio = crearPitido(&sinModulo, vacia.path());
        // An empty directory gives no module: nothing is attached to the owner, yet the returned
        // function must still be callable.
        QVERIFY(sinModulo.children().isEmpty());
        silencio();
    }
};

QTEST_MAIN(TstVentasCart)
#include "tst_ventas_cart.moc"
