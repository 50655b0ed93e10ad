/*
 * Maps failures to the text the login shows, one table row per kind of failure. Each row holds a
 * std::exception_ptr, built from an HTTP answer, a missing answer, a foreign exception or nothing,
 * and the expected sentence. The test passes the pointer to mensajeDeLogin and compares the
 * strings, with no server or window involved.
 */
#include "core/network/request_error.h"
#include "screens/login/mensaje_de_login.h"

#include <QTest>

// Lets QTest columns and QFETCH carry the exception pointers.
Q_DECLARE_METATYPE(std::exception_ptr)

namespace {
std::exception_ptr respuesta(int status, const Json& body)
{
    ApiResponse r;
    r.statusCode = status;
    r.data = body;
    return std::make_exception_ptr(RequestError::withResponse(r));
}
} // namespace

class TestLoginMensaje : public QObject {
    Q_OBJECT
private slots:
    void mensaje_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("sin respuesta") << std::make_exception_ptr(RequestError::noResponse(QStringLiteral("refused")))
                                       << QStringLiteral("No se pudo conectar con el servidor. Revisá tu conexión.");
        QTest::newRow("401 con mensaje") << respuesta(401, Json{{"message", "Credenciales inválidas."}})
                                         << QStringLiteral("Credenciales inválidas.");
        // Both fields carry an error and the email one wins, although password is written first.
        // It also goes before the general message.
        QTest::newRow("422 email antes que password")
            << respuesta(422, Json{{"message", "Datos inválidos."},
                                   {"errors", Json{{"password", {"Clave corta."}}, {"email", {"Email inválido."}}}}})
            << QStringLiteral("Email inválido.");
        QTest::newRow("422 solo password")
            << respuesta(422, Json{{"message", "Datos inválidos."}, {"errors", Json{{"password", {"Clave corta."}}}}})
            << QStringLiteral("Clave corta.");
        QTest::newRow("422 con mensaje y sin campos") << respuesta(422, Json{{"message", "No podés ingresar."}})
                                                      << QStringLiteral("No podés ingresar.");
        // An error on a field other than email or password is not shown; without a message, the
        // 422 falls back to a fixed sentence.
        QTest::newRow("422 campos ajenos sin mensaje")
            << respuesta(422, Json{{"errors", Json{{"tenant_id", {"No existe."}}}}})
            << QStringLiteral("Revisá los datos ingresados.");
        // The server's own text is replaced here, unlike in the 401 row.
        QTest::newRow("429") << respuesta(429, Json{{"message", "Too Many Attempts."}})
                             << QStringLiteral("Demasiados intentos. Esperá un minuto y probá de nuevo.");
        QTest::newRow("500 sin cuerpo") << respuesta(500, Json())
                                        << QStringLiteral("Ocurrió un error. Intentá de nuevo.");
        QTest::newRow("no es del cliente HTTP") << std::make_exception_ptr(std::runtime_error("usuario mal formado"))
                                                << QStringLiteral("Ocurrió un error. Intentá de nuevo.");
        // A null pointer is valid input and gives the general sentence; it must not reach
        // std::rethrow_exception, which requires a non-null one.
        QTest::newRow("ninguno") << std::exception_ptr() << QStringLiteral("Ocurrió un error. Intentá de nuevo.");
    }
    void mensaje()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, esperado);
        QCOMPARE(mensajeDeLogin(error), esperado);
    }
};

QTEST_GUILESS_MAIN(TestLoginMensaje)
#include "tst_login_mensaje.moc"
