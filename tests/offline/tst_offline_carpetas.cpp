// The folder of each business on this computer: which session opens which folder, and how the
// data of another folder (the older per-account layout, or a second folder of the same business)
// is carried into it without losing or doubling anything.

#include "offline/offline_fixture.h"

#include "core/offline/carpetas_de_negocio.h"
#include "core/offline/operaciones_pendientes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimeZone>

namespace {

// "usuario|nombre|id del negocio|token", "-" for none.
SesionLocal sesion(const QString& texto)
{
    // The four parts must all be there, in this order. The token goes into the session only as its
    // fingerprint.
    const QStringList p = texto.split(QLatin1Char('|'));
    // Only "-" means none; an empty part would be a value that is present but empty.
    const auto opcional = [](const QString& s) { return s == QLatin1String("-") ? std::nullopt : std::optional<QString>(s); };
    return SesionLocal{p[0], opcional(p[1]), opcional(p[2]), huellaDeToken(p[3].toUtf8())};
}

// Every time falls on one fixed day in UTC, so the order between two queues depends on the hour
// and minute given and not on the zone of the computer.
QDateTime a(int hora, int minuto)
{
    return QDateTime(QDate(2026, 3, 2), QTime(hora, minuto), QTimeZone::utc());
}

// The text is copied into the task because the statement runs on the worker of the database.
void ejecutar(AppDatabase& db, const QString& sql)
{
    await(db.run([sql](Tx& tx) { tx.execute(sql); }));
}

// The id serves both as the local id of the entity and as the payload. cuando is when the
// operation happened, which is what the merge orders by, not when it was queued.
void encolar(AppDatabase& db, const QString& tipo, const char* id, const QDateTime& cuando)
{
    await(encolarOperacion(db, tipo, QString::fromLatin1(id), cuando, Json{{"id", id}}));
}

// Each row becomes one text with its values joined by spaces, so a whole result can be compared as
// a list: "art-1 del destino" is an id followed by a description.
QStringList filas(AppDatabase& db, const QString& sql)
{
    QStringList out;
    for (const auto& fila : consulta(db, sql)) {
        QStringList valores;
        for (const auto& v : fila.values())
            valores.append(v.toString());
        out.append(valores.join(QLatin1Char(' ')));
    }
    return out;
}

} // namespace

// Two parts are tested. ubicarNegocio chooses the folder for a session and lists the folders to
// bring into it; traerCarpeta does the bringing, inside a transaction of the destination database.
// Each test works in a temporary folder of its own, so no folder is left over from another.
class TstOfflineCarpetas : public QObject {
    Q_OBJECT

private slots:
    // Letters are given in the order folders first appear: "ABA" means that the third session went
    // back to the folder of the first. The sessions of a row run one after another over the same
    // base, so each finds what the earlier ones left.
    void reglaDeCarpetas_data()
    {
        QTest::addColumn<QStringList>("sesiones");
        QTest::addColumn<QString>("carpetas"); // the folder of each session in turn, as letters
        QTest::addColumn<QString>("traidas");  // the folders the last session carries in

        // Two accounts and three tokens with one business name share a folder: a new token alone
        // does not open another.
        QTest::newRow("cambio de turno") << QStringList{"u1|Almacén|-|a", "u2|Almacén|-|b", "u1|Almacén|-|c"} << "AAA" << "";
        QTest::newRow("otro negocio") << QStringList{"u1|Almacén|-|a", "u2|Kiosco|-|b", "u1|Almacén|-|c"} << "ABA" << "";
        // Token a ties the new name to folder A, so u2 finds it under "Almacén". The old name no
        // longer leads there, and u3 gets B.
        QTest::newRow("renombrado bajo la misma sesión")
            << QStringList{"u1|Mi comercio|-|a", "u1|Almacén|-|a", "u2|Almacén|-|b", "u3|Mi comercio|-|c"} << "AAAB" << "";
        QTest::newRow("mismo nombre, otro negocio")
            << QStringList{"u1|Almacén|t1|a", "u1|Almacén|t2|b", "u2|Almacén|t1|c"} << "ABA" << "";
        QTest::newRow("otra cuenta de otro negocio del mismo nombre")
            << QStringList{"u1|Almacén Don Demo|t1|a", "u9|Almacén Don Demo|t9|z", "u2|Almacén Don Demo|t1|c"} << "ABA" << "";
        QTest::newRow("renombrado en otro equipo, con id")
            << QStringList{"u1|Almacén|t1|a", "u2|Almacén Centro|t1|b", "u3|Almacén Centro|-|c"} << "AAB" << "";
        // Even u1, who opened A when its session carried the id, goes to B once the session comes
        // without one: the name alone cannot show that it is the same business.
        QTest::newRow("sin id no se abre la carpeta de un negocio con id")
            << QStringList{"u1|Almacén|t1|a", "u2|Almacén|-|b", "u1|Almacén|-|c"} << "ABB" << "";
        // With id t1, u2 moves from its folder without id to B, the folder of t1, and nothing is
        // brought along: having used A under another token does not prove that both are one
        // business.
        QTest::newRow("con id no se abre la carpeta sin id de otra sesión")
            << QStringList{"u2|Almacén|-|b", "u1|Almacén|t1|a", "u2|Almacén|-|c", "u2|Almacén|t1|d", "u1|Almacén|t2|e"} << "ABABC" << "";
        // Token a is the same with and without the id, so folder A takes the id t1. From then on
        // u2 enters by the id, while u3, without one, gets a new folder.
        QTest::newRow("el id llega con la misma sesión")
            << QStringList{"u1|Almacén|-|a", "u1|Almacén|t1|a", "u2|Almacén|t1|b", "u3|Almacén|-|c"} << "AAAB" << "";
        // Token a had opened A before the id was known, and u2 then opened B with the id. When
        // token a comes back with t1 the id decides, so B is opened and A is listed to be brought
        // in.
        QTest::newRow("dos carpetas del negocio, el id primero")
            << QStringList{"u1|Almacén|-|a", "u2|Almacén|t1|b", "u1|Almacén|t1|a"} << "ABB" << "A";
        // u2 was already an account of A, so its new name is taken as a rename although the token
        // changed; u1 then finds A under that new name.
        QTest::newRow("renombrado con la sesión cerrada, sin id")
            << QStringList{"u1|Almacén|-|a", "u2|Almacén|-|b", "u2|Almacén Centro|-|c", "u1|Almacén Centro|-|d"} << "AAAA" << "";
        // The account weighs more than the name: u2 stays in B although A already bears "Almacén",
        // and u1 goes back to A.
        QTest::newRow("renombrado con la sesión cerrada al nombre de otra carpeta")
            << QStringList{"u1|Almacén|-|a", "u2|Kiosco|-|b", "u2|Almacén|-|c", "u1|Almacén|-|d"} << "ABBA" << "";
        QTest::newRow("sin id, entre dos negocios del mismo nombre")
            << QStringList{"u1|Almacén|t1|a", "u1|Almacén|t2|b", "u2|Almacén|-|c", "u3|Almacén|-|d"} << "ABCC" << "";
        QTest::newRow("negocio sin nombre") << QStringList{"u1|-|-|a", "u2|-|-|b", "u3|Kiosco|-|c"} << "AAB" << "";
        // After the rename both A and B are called "Kiosco". u3 is known in neither, and since the
        // name fits two folders it gets a third.
        QTest::newRow("renombrado al nombre de otra carpeta")
            << QStringList{"u1|Kiosco|-|a", "u2|Almacén|-|b", "u2|Kiosco|-|b", "u3|Kiosco|-|c"} << "ABBC" << "";
    }

    // Every account of a business opens its one folder, across renames; another business never
    // opens nor carries it in, whatever the names.
    void reglaDeCarpetas()
    {
        QFETCH(QStringList, sesiones);
        QFETCH(QString, carpetas);
        QFETCH(QString, traidas);
        QTemporaryDir base;
        QStringList vistas;
        // Asking for the letter of a folder not seen before also records it, so the calls must
        // follow the order of the sessions.
        const auto letra = [&vistas](const QString& carpeta) {
            if (!vistas.contains(carpeta))
                vistas.append(carpeta);
            return QChar(char16_t(u'A' + vistas.indexOf(carpeta)));
        };
        QString obtenidas;
        NegocioLocal ultimo;
        for (const QString& s : sesiones) {
            ultimo = ubicarNegocio(base.path(), sesion(s));
            QVERIFY2(ultimo.carpeta.startsWith(base.filePath(QStringLiteral("negocios/"))), qPrintable(ultimo.carpeta));
            obtenidas += letra(ultimo.carpeta);
        }
        QCOMPARE(obtenidas, carpetas);
        QString traidasLetras;
        // A folder that no session opened shows as "?", which fails the comparison; passing it to
        // letra would give it a letter as if it had been opened.
        for (const QString& c : ultimo.aTraer)
            traidasLetras += vistas.contains(c) ? letra(c) : QChar(u'?');
        QCOMPARE(traidasLetras, traidas);
    }

    // The folder of the older layout is the account's own for that business name: carried in by
    // that account only, and no folder is named after an id or a business name.
    void carpetaPorCuentaSeTraeUnaVez()
    {
        QTemporaryDir base;
        const QString vieja = carpetaPorCuenta(base.path(), QStringLiteral("u1"), QStringLiteral("Almacén"));
        QVERIFY(QDir().mkpath(vieja));
        // The name has a fixed length of 64 characters, whatever the account and the business are
        // called.
        QCOMPARE(QDir(base.path()).relativeFilePath(vieja).size(), 64);
        QVERIFY(carpetaPorCuenta(base.path(), QStringLiteral("u1"), QStringLiteral("Kiosco")) != vieja);
        // Joined end to end, "u" with "1Almacén" and "u1" with "Almacén" give the same text; the
        // two accounts must still get different folders.
        QVERIFY(carpetaPorCuenta(base.path(), QStringLiteral("u"), QStringLiteral("1Almacén")) != vieja);

        // u2 asks first, while the folder of u1 is already there under the same business name, and
        // is offered nothing.
        QCOMPARE(ubicarNegocio(base.path(), sesion(QStringLiteral("u2|Almacén|-|b"))).aTraer, QStringList());
        QCOMPARE(ubicarNegocio(base.path(), sesion(QStringLiteral("u1|Almacén|-|a"))).aTraer, QStringList{vieja});
        const QString ficha = QDir(ubicarNegocio(base.path(), sesion(QStringLiteral("u1|Almacén|-|a"))).carpeta).filePath("negocio.json");
        QFile archivo(ficha);
        QVERIFY(archivo.open(QIODevice::ReadOnly));
        // The session is kept as a fingerprint, never as the token.
        const QByteArray contenido = archivo.readAll();
        QVERIFY(contenido.contains(huellaDeToken("a").toUtf8()));
        QVERIFY(!contenido.contains("\"a\""));
    }

    // Two folders of one business, each with its queue: one queue in the order things happened,
    // each keeping its own order; nothing the server has not confirmed is lost; the carried
    // folder is gone, and carrying a leftover copy of it again adds nothing twice.
    void traerCarpetaJuntaSinPerderNiDuplicar()
    {
        QTemporaryDir base;
        const QString carpetaOrigen = base.filePath(QStringLiteral("origen"));
        AppDatabase destino(base.filePath(QStringLiteral("destino")));
        {
            // The block closes this database before its file is copied and its folder brought in.
            AppDatabase origen(carpetaOrigen);
            encolar(origen, TipoOperacion::crearCliente, "cli-o", a(9, 0));
            encolar(origen, TipoOperacion::crearVenta, "ven-o", a(10, 15));
            encolar(origen, TipoOperacion::crearVenta, "ven-ambas", a(10, 45));
            encolar(origen, TipoOperacion::crearVenta, "ven-rechazada", a(11, 0));
            // The refused sale must arrive still as "fallida": going back to "pendiente" would
            // send it again.
            ejecutar(origen, "UPDATE operaciones_pendientes SET estado = 'fallida', intentos = 1 WHERE entidad_local_id = 'ven-rechazada'");
            ejecutar(origen, "INSERT INTO local_articulos (id, descripcion, precio_costo, precio_venta) VALUES "
                             "('art-1', 'del origen', 1, 2), ('art-2', 'solo en el origen', 1, 2)");
            // ven-ambas is pending here with a total of 300, while the destination holds it as not
            // pending with 999. The pending one has to win, since the server has not confirmed it.
            ejecutar(origen, "INSERT INTO local_ventas (id, forma_pago, tipo_comprobante, subtotal, descuento, total, ocurrida_en, "
                             "pendiente_sync) VALUES ('ven-o', 'efectivo', 'X', 100, 0, 100, 1, 1), "
                             "('ven-ambas', 'efectivo', 'X', 300, 0, 300, 1, 1)");
            ejecutar(origen, "INSERT INTO local_venta_items (id, venta_id, articulo_id, cantidad, precio_unitario, subtotal) "
                             "VALUES ('it-o', 'ven-o', 'art-2', 1, 100, 100)");
            // This client is pending on both sides, and in that case the row of the destination
            // stays.
            ejecutar(origen, "INSERT INTO local_clientes (id, nombre, pendiente_sync) VALUES ('cli-ambos', 'del origen', 1)");
            ejecutar(origen, "INSERT INTO sync_meta (clave, valor) VALUES ('last_pull_at', 'origen')");
            // A sale whose request left and was never answered: it must reach the queue one day.
            ejecutar(origen, "INSERT INTO intentos_de_venta (id, cuerpo, carrito, forma_pago, estado, ocurrida_en) "
                             "VALUES ('ven-en-vuelo', '{}', '[]', 'efectivo', 'enviada', 1)");
        }
        QVERIFY(QDir().mkpath(base.filePath(QStringLiteral("copia"))));
        // Taken before the merge, because the merge removes the folder it brings in.
        QVERIFY(QFile::copy(QDir(carpetaOrigen).filePath(AppDatabase::fileName()),
                            QDir(base.filePath(QStringLiteral("copia"))).filePath(AppDatabase::fileName())));

        encolar(destino, TipoOperacion::abrirCaja, "caja-d", a(10, 0));
        encolar(destino, TipoOperacion::registrarMovimiento, "mov-d", a(10, 30));
        ejecutar(destino, "INSERT INTO local_articulos (id, descripcion, precio_costo, precio_venta) VALUES ('art-1', 'del destino', 1, 2)");
        ejecutar(destino, "INSERT INTO local_ventas (id, forma_pago, tipo_comprobante, subtotal, descuento, total, ocurrida_en) "
                          "VALUES ('ven-ambas', 'efectivo', 'X', 999, 0, 999, 1)");
        ejecutar(destino, "INSERT INTO local_clientes (id, nombre, pendiente_sync) VALUES ('cli-ambos', 'del destino', 1)");
        ejecutar(destino, "INSERT INTO sync_meta (clave, valor) VALUES ('last_pull_at', 'destino')");

        const auto traer = [&](const QString& carpeta) { await(destino.run([carpeta](Tx& tx) { traerCarpeta(tx, carpeta); })); };
        traer(carpetaOrigen);
        QVERIFY(!QFileInfo::exists(carpetaOrigen));
        // In order of time: 9:00, 10:00, 10:15, 10:30, 10:45 and 11:00, taking turns between the
        // two queues.
        const QStringList cola{"crear_cliente cli-o pendiente", "abrir_caja caja-d pendiente", "crear_venta ven-o pendiente",
                               "registrar_movimiento mov-d pendiente", "crear_venta ven-ambas pendiente",
                               "crear_venta ven-rechazada fallida"};
        // Ordered by id, since that is the order of the queue. The two operations of the
        // destination were stored first, yet cli-o of 9:00 must come before them, so the merge has
        // to number the queue anew.
        const QString sqlCola = QStringLiteral("SELECT tipo_operacion, entidad_local_id, estado FROM operaciones_pendientes ORDER BY id");
        QCOMPARE(filas(destino, sqlCola), cola);
        QCOMPARE(filas(destino, "SELECT id, descripcion FROM local_articulos ORDER BY id"),
                 (QStringList{"art-1 del destino", "art-2 solo en el origen"}));
        QCOMPARE(filas(destino, "SELECT id, total, pendiente_sync FROM local_ventas ORDER BY id"),
                 (QStringList{"ven-ambas 300 1", "ven-o 100 1"}));
        QCOMPARE(filas(destino, "SELECT id FROM local_venta_items"), QStringList{"it-o"});
        QCOMPARE(filas(destino, "SELECT nombre FROM local_clientes"), QStringList{"del destino"});
        QCOMPARE(filas(destino, "SELECT valor FROM sync_meta"), QStringList{"destino"});
        QCOMPARE(filas(destino, "SELECT id, estado FROM intentos_de_venta"), QStringList{"ven-en-vuelo enviada"});

        // The copy still holds the same four operations of the origin, and the queue must stay at
        // six.
        traer(base.filePath(QStringLiteral("copia")));
        QCOMPARE(filas(destino, sqlCola), cola);
        QVERIFY(!QFileInfo::exists(base.filePath(QStringLiteral("copia"))));
        // The database still works: nothing stayed attached.
        encolar(destino, TipoOperacion::cerrarCaja, "caja-d", a(12, 0));
        QCOMPARE(filas(destino, sqlCola).size(), cola.size() + 1);
    }

    // A folder that is not a database stays where it is, and the database is untouched.
    void traerCarpetaDaniadaNoBorraNada()
    {
        QTemporaryDir base;
        const QString rota = base.filePath(QStringLiteral("rota"));
        QVERIFY(QDir().mkpath(rota));
        QFile archivo(QDir(rota).filePath(AppDatabase::fileName()));
        QVERIFY(archivo.open(QIODevice::WriteOnly));
        // A file of this size without the header of SQLite cannot be read as a database, so the
        // merge fails when it uses the file.
        archivo.write(QByteArray(4096, 'x'));
        archivo.close();
        AppDatabase destino(base.filePath(QStringLiteral("destino")));
        encolar(destino, TipoOperacion::crearVenta, "ven-d", a(10, 0));
        // settle keeps the failure as a value, so the test can go on and look at what was left
        // behind.
        const auto s = settle(destino.run([rota](Tx& tx) { traerCarpeta(tx, rota); }));
        QVERIFY(s.error);
        QVERIFY(QFileInfo::exists(archivo.fileName()));
        QCOMPARE(filas(destino, "SELECT entidad_local_id FROM operaciones_pendientes"), QStringList{"ven-d"});
        // One more write after the failure shows that the destination can still be used.
        encolar(destino, TipoOperacion::crearVenta, "ven-e", a(10, 5));
    }
};

QTEST_MAIN(TstOfflineCarpetas)
#include "tst_offline_carpetas.moc"
