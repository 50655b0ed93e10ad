#pragma once

// The in-memory state of the stand-in API: a small demo shop with its accounts and sessions.

#include "http.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

struct DemoTenant {
    QString id;
    QString nombreComercio;
    std::optional<QString> contratoPendiente;
    std::optional<QString> logoUrl = {};
    std::optional<QString> impresoraFiscalMarca = {};
    std::optional<QString> impresoraFiscalPuerto = {};
    std::optional<qint64> impresoraFiscalBaudRate = {};
};

// What an account is in one business.
struct Membership {
    QString tenantId;
    QList<QPair<QString, QString>> roles; // slug, name
    QStringList permissions;
    std::optional<qint64> comisionPorcentaje = std::nullopt; // whole percent of the account's sales
    QString status = QStringLiteral("active"); // or "suspended"
};

struct DemoUser {
    QString id;
    QString name;
    QString email;
    QString password; // demo only: fixed, printed at start
    QString descripcion;
    QList<Membership> memberships;
};

// One signed-in device: a user inside one business.
struct DemoSession {
    QString userId;
    QString tenantId;
};

class DemoShop {
public:
    // The demo accounts; every business starts with `contratoPendiente` waiting, when given.
    static DemoShop withDemoData(const std::optional<QString>& contratoPendiente);

    const QList<DemoUser>& users() const { return _users; }
    DemoUser* userByEmail(const QString& email);
    DemoUser* user(const QString& id);
    const DemoUser* user(const QString& id) const;
    DemoTenant* tenant(const QString& id);
    const DemoTenant* tenant(const QString& id) const;
    const Membership* membership(const DemoUser& user, const QString& tenantId) const;

    QString issueToken(const DemoSession& session);
    std::optional<DemoSession> session(const QString& token) const;
    // The session of a request's bearer token, or none (missing, unknown or revoked).
    std::optional<DemoSession> session(const QHttpServerRequest& request) const;
    void revoke(const QString& token);
    // Keeps the sessions in `archivo` (read now, written on every change), so a restarted server
    // still knows the tokens it issued. Only a hash of each token is kept.
    void guardarSesionesEn(const QString& archivo);

    // One-time tickets of the browser sign-in's business choice, valid for 10 minutes.
    QString issueGoogleTicket(const QString& userId);
    std::optional<QString> redeemGoogleTicket(const QString& ticket);

    // Registers a new business with its administrator; returns the new session.
    DemoSession registerTenant(const QString& nombreComercio, const QString& name, const QString& email,
                               const QString& password, const QString& contratoVersion);

    // Where this server answers (http://127.0.0.1:port), for the picture addresses it hands out.
    void setDireccionPublica(const QString& direccion) { _direccionPublica = direccion; }
    // A new account inside one business, with one of the roles an administrator gives.
    DemoUser& addEmployee(const QString& tenantId, const QString& name, const QString& email, const QString& password,
                          const QString& role, std::optional<qint64> comisionPorcentaje);
    // Sets the role an administrator gives ("admin_comercio" or "cajero") and its permissions.
    static void setRole(Membership& m, const QString& role);

    Json userJson(const DemoSession& session) const;
    Json tenantsJson(const DemoUser& user) const;

private:
    QList<DemoTenant> _tenants;
    QList<DemoUser> _users;
    void _guardarSesiones() const;

    QHash<QByteArray, DemoSession> _tokens; // by the token's SHA-256
    QString _archivoSesiones;
    QHash<QString, QPair<QString, QDateTime>> _tickets; // ticket -> user id, expiry
    int _nextId = 100;
    QString _direccionPublica;
    QHash<QString, QString> _avatares; // user id → picture path on this server
    QHash<QString, QString> _logos;    // business id → picture path on this server
    Json imagen(const QHash<QString, QString>& rutas, const QString& id) const;
};
