/*
 * Installs two translators on the application, each through a helper that keeps a translator only
 * when it both loads and installs.
 */
#include "app/traducciones_de_qt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QTranslator>

Q_LOGGING_CATEGORY(lcTraducciones, "ordavio.traducciones")

namespace {
bool instalar(QCoreApplication& app, const QString& nombre, const QString& carpeta)
{
    // `installTranslator` does not take ownership; as a child of the application the translator
    // lives as long as it is needed.
    auto* traductor = new QTranslator(&app);
    if (!traductor->load(nombre, carpeta) || !QCoreApplication::installTranslator(traductor)) {
        qCWarning(lcTraducciones) << "No se encontró la traducción" << nombre << "en" << carpeta;
        delete traductor;
        return false;
    }
    return true;
}
} // namespace

bool instalarTraduccionesDeQt(QCoreApplication& app)
{
    const bool deQt = instalar(app, QStringLiteral("qtbase_es"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // Installed last, looked up first: ours only holds what Qt's lacks.
    instalar(app, QStringLiteral("qt_faltantes_es"), QStringLiteral(":/traducciones"));
    // Failing to load our own file is logged but does not change the answer.
    return deQt;
}
