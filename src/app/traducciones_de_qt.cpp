#include "app/traducciones_de_qt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QTranslator>

Q_LOGGING_CATEGORY(lcTraducciones, "ordavio.traducciones")

bool instalarTraduccionesDeQt(QCoreApplication& app)
{
    auto* traductor = new QTranslator(&app);
    const QString carpeta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!traductor->load(QStringLiteral("qtbase_es"), carpeta) || !QCoreApplication::installTranslator(traductor)) {
        qCWarning(lcTraducciones) << "No se encontraron las traducciones de Qt en" << carpeta;
        delete traductor;
        return false;
    }
    return true;
}
