/*
 * Checks that users and tenants are read strictly from JSON, and that role and permission
 * questions are answered from what was read. Most rows carry a fragment that is laid over a
 * minimal valid user and then handed to UserModel::fromJson; the failure rows carry whole
 * documents instead. Wrong types and missing required fields must throw FormatoError, while
 * optional parts that are absent or null must leave empty values. Each test builds its own model
 * and shares no state, so the order of the tests does not matter.
 */
#include "models/user_model.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// The smallest user the reader accepts. id, name and email are the required fields, and
// fromJsonFalla has a row that spoils each of them.
Json base()
{
    return Json::parse(R"({"id": "u1", "name": "Ana Pérez", "email": "ana@example.com"})");
}
// The merge is shallow: a "tenant" in extra becomes the whole tenant, and a null is stored as null
// instead of removing the key. That is how the tests can tell a missing field from a null one.
Json con(const char* extra)
{
    Json j = base();
    j.update(Json::parse(extra));
    return j;
}
} // namespace

class TstUserModel : public QObject {
    Q_OBJECT

private slots:
    // Apart from the first row, each document has exactly one fault and is otherwise valid, so the
    // exception can only come from the fault the row names. Keep new rows that way, or they may
    // pass for another reason.
    void fromJsonFalla_data()
    {
        QTest::addColumn<QByteArray>("texto");
        QTest::newRow("no es objeto") << QByteArray(R"(["u1"])");
        QTest::newRow("sin id") << QByteArray(R"({"name": "A", "email": "a@b"})");
        QTest::newRow("id numérico") << QByteArray(R"({"id": 1, "name": "A", "email": "a@b"})");
        // null is refused in a required field, though the optional ones accept it in
        // fromJsonAusentesYNulos.
        QTest::newRow("name null") << QByteArray(R"({"id": "1", "name": null, "email": "a@b"})");
        QTest::newRow("sin email") << QByteArray(R"({"id": "1", "name": "A"})");
        QTest::newRow("avatar numérico") << QByteArray(R"({"id": "1", "name": "A", "email": "a@b", "avatar_url": 3})");
        QTest::newRow("contrato booleano") << QByteArray(R"({"id": "1", "name": "A", "email": "a@b", "contrato_pendiente": true})");
        QTest::newRow("roles no es lista") << QByteArray(R"({"id": "1", "name": "A", "email": "a@b", "roles": {"slug": "x", "name": "X"}})");
        // The first role is good and the second lacks its name. One bad entry rejects the whole
        // user; it is not skipped, which would quietly leave the user with fewer roles.
        QTest::newRow("rol sin name") << QByteArray(R"({"id": "1", "name": "A", "email": "a@b", "roles": [{"slug": "admin_comercio", "name": "Admin"}, {"slug": "cajero"}]})");
        QTest::newRow("rol sin slug") << QByteArray(R"({"id": "1", "name": "A", "email": "a@b", "roles": [{"name": "Cajero"}]})");
        QTest::newRow("rol que es texto") << QByteArray(R"({"id": "1", "name": "A", "email": "a@b", "roles": ["admin_comercio"]})");
        QTest::newRow("permiso sin slug") << QByteArray(R"({"id": "1", "name": "A", "email": "a@b", "permissions": [{"name": "x"}]})");
        QTest::newRow("permiso slug numérico") << QByteArray(R"({"id": "1", "name": "A", "email": "a@b", "permissions": [{"slug": 4}]})");
        QTest::newRow("tenant que es texto") << QByteArray(R"({"id": "1", "name": "A", "email": "a@b", "tenant": "t1"})");
        QTest::newRow("logo numérico") << QByteArray(R"({"id": "1", "name": "A", "email": "a@b", "tenant": {"logo_url": 1}})");
        QTest::newRow("baud rate como texto") << QByteArray(R"({"id": "1", "name": "A", "email": "a@b", "tenant": {"impresora_fiscal_baud_rate": "9600"}})");
        // A number, but not a whole one. It must be refused, not cut down to 9600.
        QTest::newRow("baud rate con fracción") << QByteArray(R"({"id": "1", "name": "A", "email": "a@b", "tenant": {"impresora_fiscal_baud_rate": 9600.5}})");
        QTest::newRow("id de negocio numérico") << QByteArray(R"({"id": "1", "name": "A", "email": "a@b", "tenant": {"id": 7}})");
    }
    void fromJsonFalla()
    {
        QFETCH(QByteArray, texto);
        QVERIFY_THROWS_EXCEPTION(FormatoError, UserModel::fromJson(json::parse(texto)));
    }

    void fromJsonCompleto()
    {
        // The adjacent literals join into one JSON text, so the commas at the ends of the pieces
        // are part of it. "otro" and the id inside the second role are unknown keys and must be
        // ignored.
        const UserModel u = UserModel::fromJson(con(
            R"({"contrato_pendiente": "2024-03", "avatar_url": "https://x/a.png", "otro": [1, 2],)"
            R"("roles": [{"slug": "cajero", "name": "Cajero"}, {"slug": "vendedor", "name": "Vendedor", "id": 7}],)"
            R"("permissions": [{"slug": "abrir_caja"}, {"slug": "ingresar_ventas"}],)"
            R"("tenant": {"nombre_comercio": "Kiosco", "logo_url": "https://x/l.png", "impresora_fiscal_marca": "otra",)"
            R"("impresora_fiscal_puerto": "COM3", "impresora_fiscal_baud_rate": 9600, "id": "t1"}})"));
        QCOMPARE(u.contratoPendiente, u"2024-03"_s);
        QCOMPARE(u.id, u"u1"_s);
        QCOMPARE(u.name, u"Ana Pérez"_s);
        QCOMPARE(u.email, u"ana@example.com"_s);
        QCOMPARE(u.avatarUrl, u"https://x/a.png"_s);
        // Slugs and names go into two lists in the order of the answer, so the same index in both
        // refers to the same role.
        QCOMPARE(u.roles, QStringList({u"cajero"_s, u"vendedor"_s}));
        QCOMPARE(u.roleNames, QStringList({u"Cajero"_s, u"Vendedor"_s}));
        QCOMPARE(u.permissions, QStringList({u"abrir_caja"_s, u"ingresar_ventas"_s}));
        QCOMPARE(u.tenantId, u"t1"_s);
        QCOMPARE(u.nombreComercio, u"Kiosco"_s);
        QCOMPARE(u.logoUrl, u"https://x/l.png"_s);
        QCOMPARE(u.impresoraFiscalMarca, u"otra"_s);
        QCOMPARE(u.impresoraFiscalPuerto, u"COM3"_s);
        // The expected value is written as an optional because QCOMPARE wants the same type on
        // both sides. The tenant fields sit directly on the user model, not in a nested object.
        QCOMPARE(u.impresoraFiscalBaudRate, std::optional<qint64>(9600));
        QCOMPARE(u.displayRole(), u"Cajero, Vendedor"_s);
    }

    void fromJsonAusentesYNulos_data()
    {
        QTest::addColumn<QByteArray>("extra");
        QTest::newRow("todo ausente") << QByteArray("{}");
        // Null, a missing key and an empty list must all give the same result, so one set of
        // checks serves the four rows.
        QTest::newRow("todo null") << QByteArray(R"({"contrato_pendiente": null, "avatar_url": null, "roles": null, "permissions": null, "tenant": null})");
        QTest::newRow("listas vacías, tenant con nulls") << QByteArray(R"({"roles": [], "permissions": [], "tenant": {"id": null, "nombre_comercio": null, "logo_url": null, "impresora_fiscal_marca": null, "impresora_fiscal_puerto": null, "impresora_fiscal_baud_rate": null}})");
        QTest::newRow("tenant vacío") << QByteArray(R"({"tenant": {}})");
    }
    void fromJsonAusentesYNulos()
    {
        QFETCH(QByteArray, extra);
        const UserModel u = UserModel::fromJson(con(extra.constData()));
        QCOMPARE(u.id, u"u1"_s);
        QVERIFY(!u.contratoPendiente);
        QVERIFY(!u.avatarUrl);
        QVERIFY(u.roles.isEmpty());
        QVERIFY(u.roleNames.isEmpty());
        QVERIFY(u.permissions.isEmpty());
        QVERIFY(!u.tenantId);
        QVERIFY(!u.nombreComercio);
        QVERIFY(!u.logoUrl);
        QVERIFY(!u.impresoraFiscalMarca);
        QVERIFY(!u.impresoraFiscalPuerto);
        QVERIFY(!u.impresoraFiscalBaudRate);
        // With no roles and no permissions both questions are answered with no. Missing data must
        // never grant anything.
        QVERIFY(!u.hasRole(u"admin_comercio"_s));
        QVERIFY(!u.hasPermission(u"abrir_caja"_s));
        QCOMPARE(u.displayRole(), QString());
    }

    // The optional tenant fields are independent of each other: leaving out the logo must not
    // discard the shop name or the printer settings.
    void tenantSinLogoConservaElResto()
    {
        const UserModel u = UserModel::fromJson(con(
            R"({"tenant": {"nombre_comercio": "Kiosco", "impresora_fiscal_marca": "hasar",)"
            R"("impresora_fiscal_puerto": "/dev/ttyS0", "impresora_fiscal_baud_rate": 115200}})"));
        QVERIFY(!u.logoUrl);
        QCOMPARE(u.nombreComercio, u"Kiosco"_s);
        QCOMPARE(u.impresoraFiscalMarca, u"hasar"_s);
        QCOMPARE(u.impresoraFiscalPuerto, u"/dev/ttyS0"_s);
        QCOMPARE(u.impresoraFiscalBaudRate, std::optional<qint64>(115200));
    }

    void permisos_data()
    {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<QString>("slug");
        QTest::addColumn<bool>("tiene");
        // The permission list is empty, yet each question about this user is answered with yes,
        // even for a slug that does not exist. The admin_comercio role alone grants it, without
        // looking at the list.
        const QByteArray admin = R"({"roles": [{"slug": "admin_comercio", "name": "Administrador"}], "permissions": []})";
        const QByteArray cajero = R"({"roles": [{"slug": "cajero", "name": "Cajero"}], "permissions": [{"slug": "abrir_caja"}]})";
        QTest::newRow("admin sin permisos, conocido") << admin << u"modificar_articulos"_s << true;
        QTest::newRow("admin sin permisos, desconocido") << admin << u"permiso_que_no_existe"_s << true;
        QTest::newRow("permiso listado") << cajero << u"abrir_caja"_s << true;
        QTest::newRow("permiso no listado") << cajero << u"actualizar_caja"_s << false;
        // Slugs are compared with letter case, so "Abrir_Caja" does not match the listed
        // "abrir_caja".
        QTest::newRow("difiere en mayúsculas") << cajero << u"Abrir_Caja"_s << false;
        QTest::newRow("vacío") << cajero << QString() << false;
    }
    void permisos()
    {
        QFETCH(QByteArray, extra);
        QFETCH(QString, slug);
        QFETCH(bool, tiene);
        QCOMPARE(UserModel::fromJson(con(extra.constData())).hasPermission(slug), tiene);
    }

    void roles_data()
    {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<QString>("slug");
        QTest::addColumn<bool>("tiene");
        QTest::addColumn<QString>("displayRole");
        // Names and slugs differ on purpose. hasRole looks at slugs, so "B" is not found although
        // it is the name of the second role, while displayRole joins the names into "A, B"
        // whichever slug is asked for.
        const QByteArray dos = R"({"roles": [{"slug": "a", "name": "A"}, {"slug": "admin_comercio", "name": "B"}]})";
        QTest::newRow("dos roles, el segundo") << dos << u"admin_comercio"_s << true << u"A, B"_s;
        QTest::newRow("dos roles, el primero") << dos << u"a"_s << true << u"A, B"_s;
        QTest::newRow("difiere en mayúsculas") << dos << u"Admin_Comercio"_s << false << u"A, B"_s;
        QTest::newRow("el nombre no es el slug") << dos << u"B"_s << false << u"A, B"_s;
        QTest::newRow("un rol") << QByteArray(R"({"roles": [{"slug": "cajero", "name": "Cajero"}]})") << u"cajero"_s << true << u"Cajero"_s;
    }
    void roles()
    {
        QFETCH(QByteArray, extra);
        QFETCH(QString, slug);
        QFETCH(bool, tiene);
        QFETCH(QString, displayRole);
        const UserModel u = UserModel::fromJson(con(extra.constData()));
        QCOMPARE(u.hasRole(slug), tiene);
        QCOMPARE(u.displayRole(), displayRole);
    }

    // Here id and nombre_comercio are both required. This is stricter than the tenant inside a
    // user, where either may be null or missing.
    void tenantOption_data()
    {
        QTest::addColumn<QByteArray>("texto");
        QTest::addColumn<bool>("valido");
        QTest::newRow("válido") << QByteArray(R"({"id": "t1", "nombre_comercio": "Kiosco", "otro": 1})") << true;
        QTest::newRow("id numérico") << QByteArray(R"({"id": 1, "nombre_comercio": "Kiosco"})") << false;
        QTest::newRow("sin id") << QByteArray(R"({"nombre_comercio": "Kiosco"})") << false;
        QTest::newRow("nombre null") << QByteArray(R"({"id": "t1", "nombre_comercio": null})") << false;
        QTest::newRow("no es objeto") << QByteArray(R"("t1")") << false;
    }
    void tenantOption()
    {
        QFETCH(QByteArray, texto);
        QFETCH(bool, valido);
        const Json j = json::parse(texto);
        if (valido) {
            // The extra parentheses keep the comma inside the braces from being taken as a
            // separator of macro arguments. The accepted row also has an unknown key, which must
            // not affect the result.
            QCOMPARE(TenantOption::fromJson(j), (TenantOption{u"t1"_s, u"Kiosco"_s}));
        } else {
            QVERIFY_THROWS_EXCEPTION(FormatoError, TenantOption::fromJson(j));
        }
    }
};

// Runs without an application object: this is plain parsing and comparing, and nothing here needs
// an event loop.
QTEST_APPLESS_MAIN(TstUserModel)
#include "tst_user_model.moc"
