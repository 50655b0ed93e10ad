// The counter screen while a cart grows: adding one line and repainting the whole screen, for the
// first line of an empty cart and for lines added to a cart of 200. Prints the median of each; the
// second must stay within a small constant factor of the first (the list is updated in place,
// never rebuilt per line).

#include "aplicacion_offscreen.h"
#include "bench_support.h"

#include "providers/auth_providers.h"
#include "providers/cart_providers.h"
#include "providers/core_providers.h"
#include "providers/offline_providers.h"
#include "screens/ventas/pos_screen.h"
#include "support/memory_protected_store.h"

namespace {

constexpr int kVueltas = 15;
constexpr int kBase = 200;
constexpr int kAgregadas = 30;

ArticuloModel articulo(int n)
{
    ArticuloModel a;
    a.id = QStringLiteral("art-%1").arg(n);
    a.descripcion = QStringLiteral("Artículo de almacén número %1").arg(n);
    a.precioVenta = 1000 + n;
    a.precioVigente = a.precioVenta;
    return a;
}

} // namespace

int main(int argc, char** argv)
{
    AplicacionOffscreen app(argc, argv);

    QTemporaryDir datos;
    ProviderContainer container;
    // Nobody listens there: the screen's readings fail at once, on this machine only.
    ApiClientSettings ajustes;
    ajustes.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:9/api"));
    container.overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(ajustes));
    container.overrideWithValue(protectedStoreProvider, std::shared_ptr<ProtectedStore>(std::make_shared<MemoryProtectedStore>()));
    container.overrideWithValue(appDocumentsDirectoryProvider, std::make_shared<QString>(datos.path()));
    container.overrideWith(cartProvider, [](Ref&) { return std::make_shared<CartNotifier>([] {}); });

    for (const QSize tamano : {QSize(1280, 800), QSize(800, 700)}) {
        PosScreen pantalla(container);
        pantalla.resize(tamano);
        pantalla.show();
        QCoreApplication::processEvents();
        auto carrito = container.read(cartProvider);

        Median primera, conBase;
        int siguiente = 0;
        for (int v = 0; v < kVueltas; ++v) {
            carrito->vaciar();
            pantalla.repaint();
            primera.add(seconds([&] {
                carrito->agregar(articulo(++siguiente));
                pantalla.repaint();
            }));
            for (int i = 1; i < kBase; ++i)
                carrito->agregar(articulo(++siguiente));
            pantalla.repaint();
            for (int i = 0; i < kAgregadas; ++i)
                conBase.add(seconds([&] {
                    carrito->agregar(articulo(++siguiente));
                    pantalla.repaint();
                }));
        }
        carrito->vaciar();
        const double a = primera.value() * 1000, b = conBase.value() * 1000;
        std::printf("window %dx%d (%s layout)\n", tamano.width(), tamano.height(), pantalla.compacto() ? "compact" : "wide");
        std::printf("  %-36s %7.3f ms\n", "first line, empty cart", a);
        std::printf("  %-36s %7.3f ms\n", "one more line, cart of 200", b);
        std::printf("  %-36s %7.2fx\n", "ratio", b / a);
    }
    std::printf("aim: a line added to 200 costs a small constant factor of the first\n");
    return 0;
}
