// A local stand-in for the shop's REST API, with a small demo shop, so the application can be
// started and used without the real backend. Test tooling only.

#include "administracion_routes.h"
#include "arca_routes.h"
#include "articulos_listado_routes.h"
#include "auth_routes.h"
#include "caja_routes.h"
#include "dispositivos_routes.h"
#include "catalog_routes.h"
#include "clientes_routes.h"
#include "demo_shop.h"
#include "gates_routes.h"
#include "mercadopago_routes.h"
#include "imagenes_routes.h"
#include "notificaciones_routes.h"
#include "presupuestos_routes.h"
#include "proveedores_routes.h"
#include "realtime_routes.h"
#include "remitos_routes.h"
#include "reportes_routes.h"
#include "sync_routes.h"
#include "textos_hostiles.h"
#include "ventas_routes.h"
#include "ventas_seccion_routes.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHttpServer>
#include <QTextStream>

// Works in a fixed order: parse the options, reject bad values, build the demo data, register the
// routes, listen, print the addresses and run the event loop. A rejected option value returns 2
// and a failed listen returns 1, so a script can tell the two apart.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("dev_api"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("API de demostración de Ordavio (solo en 127.0.0.1)."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Puerto (0: uno libre)."), QStringLiteral("puerto"),
                                        QStringLiteral("8787"));
    const QCommandLineOption listenerOption(QStringLiteral("listener-port"),
                                            QStringLiteral("Puerto del receptor local del ingreso con Google."),
                                            QStringLiteral("puerto"), QStringLiteral("8888"));
    const QCommandLineOption contratoOption(QStringLiteral("contrato"),
                                            QStringLiteral("Versión del contrato que los negocios tienen pendiente."),
                                            QStringLiteral("version"));
    const QCommandLineOption sesionesOption(
        QStringLiteral("sesiones"),
        QStringLiteral("Archivo donde guardar las sesiones abiertas, para que sigan valiendo al reiniciar."),
        QStringLiteral("archivo"));
    const QCommandLineOption hostilesOption(
        QStringLiteral("textos-hostiles"),
        QStringLiteral("Todos los textos libres de las respuestas (nombres, notas, mensajes) pasan a ser HTML que cargaría un archivo."));
    const QCommandLineOption articulosOption(
        QStringLiteral("articulos"), QStringLiteral("Artículos generados que se suman al catálogo de cada negocio (un comercio grande)."),
        QStringLiteral("cantidad"), QStringLiteral("0"));
    const QCommandLineOption ventasOption(
        QStringLiteral("ventas"), QStringLiteral("Ventas generadas de esos artículos, repartidas en el último año."),
        QStringLiteral("cantidad"), QStringLiteral("0"));
    parser.addOptions({portOption, listenerOption, contratoOption, sesionesOption, hostilesOption, articulosOption, ventasOption});
    // Each route module declares its own options here and reads them back later through its
    // fromParser(). They must be added before process(), which ends the program with an error on
    // an option it does not know.
    parser.addOptions(GatesRoutesConfig::options());
    parser.addOptions(ArcaRoutesConfig::options());
    parser.addOptions(RealtimeRoutesConfig::options());
    parser.addOptions(MercadoPagoRoutesConfig::options());
    parser.process(app);

    bool portOk = false, listenerOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    const uint listenerPort = parser.value(listenerOption).toUInt(&listenerOk);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Port 0 is accepted for the API, where it means any free port, but not for the listener,
    // whose number is printed and handed to the auth routes as it is. The upper limit matters
    // because both values are later narrowed to quint16: 70000 would silently become 4464.
    if (!portOk || port > 65535 || !listenerOk || listenerPort == 0 || listenerPort > 65535) {
        err << "Puerto inválido.\n";
        return 2;
    }
    bool articulosOk = false, ventasOk = false;
    const int articulosExtra = parser.value(articulosOption).toInt(&articulosOk);
    const int ventasExtra = parser.value(ventasOption).toInt(&ventasOk);
    // Generated sales are made of generated articles, so --ventas 100 without --articulos is
    // refused, while --articulos 100 alone is fine. Negative numbers parse correctly as int and
    // need their own check.
    if (!articulosOk || !ventasOk || articulosExtra < 0 || ventasExtra < 0 || (ventasExtra > 0 && articulosExtra == 0)) {
        err << "Cantidad inválida: --articulos y --ventas llevan un número entero no negativo, y las ventas, artículos que vender.\n";
        return 2;
    }

    // One error string serves the three fromParser() calls that can fail. Each failure prints it
    // and returns at once, so a message never carries over to the next check.
    QString gatesError;
    const auto gates = GatesRoutesConfig::fromParser(parser, gatesError);
    if (!gates) {
        err << gatesError << "\n";
        return 2;
    }

    const auto realtimeConfig = RealtimeRoutesConfig::fromParser(parser, gatesError);
    if (!realtimeConfig) {
        err << gatesError << "\n";
        return 2;
    }
    const auto mercadoPago = MercadoPagoRoutesConfig::fromParser(parser, gatesError);
    if (!mercadoPago) {
        err << gatesError << "\n";
        return 2;
    }

    // The option has no default value, so isSet() is what separates "not given" (nullopt) from a
    // version given on the command line.
    const std::optional<QString> contrato =
        parser.isSet(contratoOption) ? std::optional<QString>(parser.value(contratoOption)) : std::nullopt;
    // The shop and its businesses are locals that route handlers use by reference. They are
    // declared before the server so that they are destroyed after it.
    DemoShop shop = DemoShop::withDemoData(contrato);
    if (parser.isSet(sesionesOption))
        shop.guardarSesionesEn(parser.value(sesionesOption));
    Negocios negocios(shop);
    negocios.conComercioGrande(articulosExtra, ventasExtra);
    QHttpServer server;
    registerAuthRoutes(server, shop, {quint16(listenerPort)});
    registerGatesRoutes(server, *gates);
    CobrosPoint cobrosPoint; // set by the Mercado Pago routes below
    registerNotificacionesRoutes(server, negocios, shop, cobrosPoint.esperando);
    registerImagenesRoutes(server);
    registerArticulosListadoRoutes(server, negocios);
    registerCatalogRoutes(server, negocios);
    registerClientesRoutes(server, negocios);
    registerSyncRoutes(server, negocios);
    registerCajaRoutes(server, negocios);
    registerDispositivosRoutes(server, negocios, shop);
    registerVentasSeccionRoutes(server, negocios, cobrosPoint.sinVenta);
    registerVentasRoutes(server, negocios);
    registerPresupuestosRoutes(server, negocios);
    registerRemitosRoutes(server, negocios);
    registerReportesRoutes(server, negocios, shop);
    registerProveedoresRoutes(server, negocios);
    registerArcaRoutes(server, negocios, ArcaRoutesConfig::fromParser(parser));
    const auto realtime = registerRealtimeRoutes(server, shop, *realtimeConfig);
    // Fills the same object whose members were named in the notification and sales section
    // registrations above. This happens before listen(), so no request is served while it is still
    // empty.
    cobrosPoint = registerMercadoPagoRoutes(server, shop, negocios, *mercadoPago);
    registerAdministracionRoutes(server, shop);
    if (parser.isSet(hostilesOption))
        responderConTextosHostiles(server);

    // Loopback only: this is a demo with fixed passwords.
    const quint16 bound = server.listen(QHostAddress::LocalHost, quint16(port));
    if (bound == 0) {
        err << "No se pudo escuchar en 127.0.0.1:" << port << "\n";
        return 1;
    }
    // The public address can only be set now, once the port is known. Requests are handled by the
    // event loop, which starts in exec(), so none is answered before this is in place.
    shop.setDireccionPublica(QStringLiteral("http://127.0.0.1:%1").arg(bound));
    const QString base = QStringLiteral("http://127.0.0.1:%1/api").arg(bound);
    out << "dev_api escuchando en " << base << "\n"
        << "Iniciá la aplicación con ORDAVIO_API_URL=" << base << "\n\n"
        << "Usuarios de demostración (email / contraseña):\n";
    for (const auto& u : shop.users())
        out << "  " << u.email << " / " << u.password << "  - " << u.descripcion << "\n";
    out << "\nCelular de prueba (escanea códigos para la aplicación): http://127.0.0.1:" << bound << "/celular\n";
    out << "\nIngreso con Google: la página de la API ofrece estas cuentas y vuelve a 127.0.0.1:" << listenerPort << ".\n";
    // exec() does not return while the server runs, and QTextStream buffers its output, so without
    // the flush the addresses and accounts could stay unseen until exit.
    out.flush();
    return app.exec();
}
