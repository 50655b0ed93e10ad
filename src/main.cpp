#include "app/main_app.h"
#include "core/state/provider.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ordavio"));
    QApplication::setOrganizationName(QStringLiteral("Ordavio"));
    ProviderContainer container;
    MainApp window(container);
    window.show();
    return app.exec();
}
