// Walks the application the way a person would and leaves a picture of every screen: the real
// start-up, sign-in and sections, against the stand-in API started as its own process. Run by
// scripts/screenshots.sh; not a test (it checks nothing but that each step is reachable).
//
// Only the protected store is replaced (no keychain is needed to take pictures).
#include "app/main_app.h"
#include "app/navigator.h"
#include "controllers/auth_controller.h"
#include "core/navigation/app_section.h"
#include "core/widgets/app_text_field.h"
#include "providers/auth_providers.h"
#include "providers/core_providers.h"
#include "providers/offline_providers.h"
#include "screens/home/home_screen.h"
#include "screens/login/login_screen.h"

#include "support/await.h"
#include "support/dev_api_proceso.h"
#include "support/memory_protected_store.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

QString carpeta;
int fallas = 0;

void falla(const QString& que)
{
    std::fprintf(stderr, "recorrido: %s\n", qPrintable(que));
    ++fallas;
}

// Lets pending answers arrive and the layouts settle before a picture.
void asentar(int ms = 1200)
{
    QTest::qWait(ms);
}

void foto(QWidget* w, const QString& nombre)
{
    asentar();
    const QString archivo = carpeta + QLatin1Char('/') + nombre + QStringLiteral(".png");
    if (!w->grab().save(archivo))
        falla(QStringLiteral("no se pudo guardar ") + archivo);
    else
        std::printf("%s\n", qPrintable(archivo));
}

template <class S>
bool esperarArriba(Navigator* nav, int ms = 15000)
{
    return QTest::qWaitFor([&] { return qobject_cast<S*>(nav->top()) != nullptr; }, ms);
}

struct Cuenta {
    const char* clave; // prefix of the pictures
    const char* email;
    const char* password;
};

void recorrer(const DevApiProceso& api, const Cuenta& cuenta)
{
    auto store = std::make_shared<MemoryProtectedStore>();
    QTemporaryDir documentos;
    ProviderContainer container;
    container.overrideWithValue(protectedStoreProvider, std::shared_ptr<ProtectedStore>(store));
    container.overrideWithValue(appDocumentsDirectoryProvider, std::make_shared<QString>(documentos.path()));
    Q_UNUSED(api);

    const auto arranque = await(Arranque::arrancar(container));
    if (!arranque.app) {
        falla(QStringLiteral("no arrancó: ") + arranque.error);
        return;
    }
    std::unique_ptr<MainApp> app(arranque.app);
    app->resize(1280, 800);
    app->show();
    Navigator* nav = app->navigator();
    const QString prefijo = QString::fromLatin1(cuenta.clave) + QLatin1Char('_');

    if (!esperarArriba<LoginScreen>(nav)) {
        falla(QStringLiteral("no apareció el ingreso"));
        return;
    }
    if (QString::fromLatin1(cuenta.clave) == QLatin1String("admin"))
        foto(app.get(), QStringLiteral("ingreso"));
    auto* email = nav->top()->findChild<AppTextField*>(QStringLiteral("loginEmail"));
    auto* password = nav->top()->findChild<AppTextField*>(QStringLiteral("loginPassword"));
    QTest::keyClicks(email->lineEdit(), QString::fromLatin1(cuenta.email));
    QTest::keyClicks(password->lineEdit(), QString::fromLatin1(cuenta.password));
    QTest::keyClick(password->lineEdit(), Qt::Key_Return);
    if (!esperarArriba<HomeScreen>(nav)) {
        falla(QStringLiteral("no llegó al inicio: ") + QString::fromLatin1(cuenta.email));
        return;
    }
    foto(app.get(), prefijo + QStringLiteral("inicio"));
    app->resize(800, 700);
    foto(app.get(), prefijo + QStringLiteral("inicio_angosto"));
    app->resize(1280, 800);

    const UserModel* user = usuarioDe(container.read(authControllerProvider)->state());
    for (const AppSectionEntry& seccion : buildAppSections(user)) {
        if (!seccion.visible)
            continue;
        nav->push(seccion.builder(container));
        foto(app.get(), prefijo + appSectionKey(seccion.section));
        nav->pop();
        asentar(200);
    }

    app.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ordavio"));
    QApplication::setOrganizationName(QStringLiteral("Ordavio"));
    const QStringList args = qapp.arguments();
    carpeta = args.size() > 1 ? args.at(1) : QStringLiteral("docs/screens");
    QDir().mkpath(carpeta);
    if (qEnvironmentVariableIsEmpty("ORDAVIO_BIN_DIR"))
        qputenv("ORDAVIO_BIN_DIR", QCoreApplication::applicationDirPath().section(QLatin1Char('/'), 0, -2).toUtf8());

    DevApiProceso api;
    const QString fallo = api.iniciar();
    if (!fallo.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(fallo));
        return 1;
    }
    qputenv("ORDAVIO_API_URL", api.base.toString().toUtf8());
    qputenv(Arranque::kVariablePuerto, "0");

    recorrer(api, {"admin", "admin@demo.ordavio", "demo-admin"});
    recorrer(api, {"empleado", "empleado@demo.ordavio", "demo-empleado"});
    return fallas == 0 ? 0 : 1;
}
