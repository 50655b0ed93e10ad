#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <optional>

class QCommandLineParser;
class QHttpServer;

// Which build the stand-in announces: by default this very build (3), nothing to do.
struct GatesRoutesConfig {
    std::optional<int> versionOpcional; // a newer build the user may put off
    std::optional<int> versionForzada;  // a newer build that the running one must be replaced by

    static QList<QCommandLineOption> options();
    // The options as given; none with a readable error when a value is not a build number.
    static std::optional<GatesRoutesConfig> fromParser(const QCommandLineParser& parser, QString& error);
};

// GET /api/app-version.
void registerGatesRoutes(QHttpServer& server, GatesRoutesConfig config);
