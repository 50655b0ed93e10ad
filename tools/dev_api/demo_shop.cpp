/*
 * Keeps the demo API's accounts, businesses, sessions and sign-in tickets in memory, and turns
 * them into the JSON that clients read. A session is a user id plus a business id, and userJson
 * joins the two through the user's membership in that business. Tokens, new users and new
 * businesses take their numbers from one shared counter. Once guardarSesionesEn has set a path,
 * issuing or revoking a token rewrites the session file. Accounts, businesses and tickets are not
 * written there.
 */
#include "demo_shop.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>
#include <utility>

namespace {

// Random bytes from the system generator, as two hex digits per byte. The buffer is filled in
// whole 32-bit words, so the count must be a multiple of 4: 20 bytes are five words and give 40
// characters.
QString randomHex(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(raw.data()), bytes / 4);
    return QString::fromLatin1(raw.toHex());
}

const QStringList kTodosLosPermisos = {
    "abrir_caja", "actualizar_caja", "consultar_ventas", "ingresar_compras", "ingresar_devoluciones",
    "ingresar_ventas", "modificar_articulos", "modificar_clientes", "modificar_proveedores", "ver_reportes",
};

const QStringList kPermisosDeCajero = {"abrir_caja", "actualizar_caja", "ingresar_ventas"};

Membership admin(const QString& tenantId)
{
    return {tenantId, {{"admin_comercio", "Administrador"}}, kTodosLosPermisos};
}

} // namespace

// The users refer to their businesses by id, so the ids in both lists must agree. Only the first
// account has a commission-earning membership, u-2 at 5 percent, and u-3 belongs to two
// businesses, so tenantsJson lists both for it.
DemoShop DemoShop::withDemoData(const std::optional<QString>& contratoPendiente)
{
    DemoShop shop;
    shop._tenants = {
        {"t-1", "Almacén Don Demo", contratoPendiente},
        {"t-2", "Kiosco La Esquina", contratoPendiente},
        {"t-3", "Librería Central", contratoPendiente},
    };
    shop._users = {
        {"u-1", "Ana Administradora", "admin@demo.ordavio", "demo-admin", "administradora de Almacén Don Demo", {admin("t-1")}},
        {"u-2", "Emilio Empleado", "empleado@demo.ordavio", "demo-empleado", "empleado de Almacén Don Demo, solo ventas",
         {{"t-1", {{"empleado", "Empleado"}}, {"ingresar_ventas"}, 5}}},
        {"u-3", "Dora Dos Negocios", "dos@demo.ordavio", "demo-dos", "administradora de dos negocios: pide elegir",
         {admin("t-2"), admin("t-3")}},
    };
    // The first account and its business have pictures; the others show their initials.
    shop._avatares.insert(QStringLiteral("u-1"), QStringLiteral("/media/avatar-demo.png"));
    shop._logos.insert(QStringLiteral("t-1"), QStringLiteral("/media/logo-demo.png"));
    return shop;
}

// Letter case is ignored, so "Admin@" finds "admin@"; surrounding spaces are not trimmed. The
// pointer refers into the user list and must not be kept across a call that adds an account.
DemoUser* DemoShop::userByEmail(const QString& email)
{
    for (auto& u : _users)
        if (u.email.compare(email, Qt::CaseInsensitive) == 0)
            return &u;
    return nullptr;
}

const DemoUser* DemoShop::user(const QString& id) const
{
    for (const auto& u : _users)
        if (u.id == id)
            return &u;
    return nullptr;
}

DemoUser* DemoShop::user(const QString& id)
{
    // as_const selects the const overload; without it this method would call itself without end.
    // Removing const from the result is allowed because this object is not const here.
    return const_cast<DemoUser*>(std::as_const(*this).user(id));
}

const DemoTenant* DemoShop::tenant(const QString& id) const
{
    for (const auto& t : _tenants)
        if (t.id == id)
            return &t;
    return nullptr;
}

DemoTenant* DemoShop::tenant(const QString& id)
{
    return const_cast<DemoTenant*>(std::as_const(*this).tenant(id));
}

// Null when the user does not belong to the business. The membership is returned whatever its
// status says, and the pointer lives inside the given user.
const Membership* DemoShop::membership(const DemoUser& user, const QString& tenantId) const
{
    for (const auto& m : user.memberships)
        if (m.tenantId == tenantId)
            return &m;
    return nullptr;
}

namespace {
QByteArray huellaDeToken(const QString& token)
{
    return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex();
}
} // namespace

// The caller gets the token in clear this one time, since the table and the file hold its hash. On
// a fresh shop the counter goes from 100 to 101, so the first token is "101|" followed by 40 hex
// digits.
QString DemoShop::issueToken(const DemoSession& session)
{
    const QString token = QString::number(++_nextId) + QLatin1Char('|') + randomHex(20);
    _tokens.insert(huellaDeToken(token), session);
    _guardarSesiones();
    return token;
}

// The given token is hashed the same way as when it was issued, so the whole text counts,
// including the number and the bar.
std::optional<DemoSession> DemoShop::session(const QString& token) const
{
    const auto it = _tokens.find(huellaDeToken(token));
    if (it == _tokens.end())
        return std::nullopt;
    return *it;
}

std::optional<DemoSession> DemoShop::session(const QHttpServerRequest& request) const
{
    const QString token = http::bearer(request);
    return token.isEmpty() ? std::nullopt : session(token);
}

void DemoShop::revoke(const QString& token)
{
    _tokens.remove(huellaDeToken(token));
    _guardarSesiones();
}

void DemoShop::guardarSesionesEn(const QString& archivo)
{
    // The path is stored before the file is opened, so when there is no file yet the next token
    // change creates it.
    _archivoSesiones = archivo;
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly))
        return;
    while (!f.atEnd()) {
        // One session per line: token hash, user id and business id, separated by tabs. Lines with
        // another number of fields are skipped.
        const QList<QByteArray> campos = f.readLine().trimmed().split('\t');
        if (campos.size() == 3)
            _tokens.insert(campos[0], {QString::fromUtf8(campos[1]), QString::fromUtf8(campos[2])});
    }
    // Numbers of new tokens go on from the highest a previous run may have used.
    _nextId += 10000;
}

// Writes the whole table each time, so a revoked token disappears from the file as well. Without a
// path the sessions live in memory alone.
void DemoShop::_guardarSesiones() const
{
    if (_archivoSesiones.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the real one at commit, so an interrupted
    // write leaves the previous sessions intact.
    QSaveFile f(_archivoSesiones);
    if (!f.open(QIODevice::WriteOnly))
        return;
    // Set before the first write, so the session lines go into a file that only its owner can
    // read.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    for (auto it = _tokens.cbegin(); it != _tokens.cend(); ++it)
        f.write(it.key() + '\t' + it->userId.toUtf8() + '\t' + it->tenantId.toUtf8() + '\n');
    f.commit();
}

QString DemoShop::issueGoogleTicket(const QString& userId)
{
    const QString ticket = randomHex(16);
    _tickets.insert(ticket, {userId, QDateTime::currentDateTimeUtc().addSecs(600)});
    return ticket;
}

std::optional<QString> DemoShop::redeemGoogleTicket(const QString& ticket)
{
    // take removes the ticket before its expiry is checked, so a second attempt fails even if the
    // first came too late. An unknown ticket yields a default pair with an empty user id, which
    // the next check turns into none.
    const auto entry = _tickets.take(ticket);
    if (entry.first.isEmpty() || entry.second < QDateTime::currentDateTimeUtc())
        return std::nullopt;
    return entry.first;
}

DemoSession DemoShop::registerTenant(const QString& nombreComercio, const QString& name, const QString& email,
                                     const QString& password, const QString& contratoVersion)
{
    Q_UNUSED(contratoVersion); // accepted while registering: nothing pending
    // Both ids advance the same counter: starting from 100, the business becomes t-101 and its
    // administrator u-102.
    const QString tenantId = QStringLiteral("t-%1").arg(++_nextId);
    const QString userId = QStringLiteral("u-%1").arg(++_nextId);
    _tenants.append({tenantId, nombreComercio, std::nullopt});
    _users.append({userId, name, email, password, QStringLiteral("registrado en esta ejecución"), {admin(tenantId)}});
    return {userId, tenantId};
}

// The email is not checked for duplicates here, and userByEmail returns the first match, so the
// caller must look first. The returned reference is valid until the user list changes again.
DemoUser& DemoShop::addEmployee(const QString& tenantId, const QString& name, const QString& email,
                                const QString& password, const QString& role, std::optional<qint64> comisionPorcentaje)
{
    Membership m{tenantId, {}, {}};
    setRole(m, role);
    m.comisionPorcentaje = comisionPorcentaje;
    _users.append({QStringLiteral("u-%1").arg(++_nextId), name, email, password, QStringLiteral("creado en esta ejecución"), {m}});
    return _users.last();
}

// Replaces roles and permissions together, so nothing of the former role remains; commission and
// status are untouched. A role other than "admin_comercio" becomes "cajero".
void DemoShop::setRole(Membership& m, const QString& role)
{
    if (role == QLatin1String("admin_comercio")) {
        m.roles = {{"admin_comercio", "Administrador"}};
        m.permissions = kTodosLosPermisos;
    } else {
        m.roles = {{"cajero", "Empleado"}};
        m.permissions = kPermisosDeCajero;
    }
}

Json DemoShop::userJson(const DemoSession& session) const
{
    const DemoUser* u = user(session.userId);
    const DemoTenant* t = tenant(session.tenantId);
    const Membership* m = u ? membership(*u, session.tenantId) : nullptr;
    // Null JSON when the user, the business or the link between them is gone. A session read from
    // the file can name an account created in an earlier run, which was not saved.
    if (!u || !t || !m)
        return Json();
    Json roles = Json::array();
    for (const auto& [slug, name] : m->roles)
        roles.push_back(Json{{"slug", slug.toStdString()}, {"name", name.toStdString()}});
    Json permissions = Json::array();
    for (const auto& slug : m->permissions)
        permissions.push_back(Json{{"slug", slug.toStdString()}});
    // The pending contract is reported to administrators; other roles get null even while the
    // business still has one waiting.
    const bool esAdmin = std::any_of(m->roles.begin(), m->roles.end(), [](const auto& r) { return r.first == "admin_comercio"; });
    return Json{
        {"id", u->id.toStdString()},
        {"name", u->name.toStdString()},
        {"email", u->email.toStdString()},
        {"avatar_url", imagen(_avatares, u->id)},
        {"contrato_pendiente", esAdmin ? http::of(t->contratoPendiente) : Json()},
        {"roles", roles},
        {"permissions", permissions},
        {"tenant",
         Json{{"id", t->id.toStdString()},
              {"nombre_comercio", t->nombreComercio.toStdString()},
              // An uploaded logo wins over the demo picture.
              {"logo_url", t->logoUrl ? http::of(t->logoUrl) : imagen(_logos, t->id)},
              {"impresora_fiscal_marca", http::of(t->impresoraFiscalMarca)},
              {"impresora_fiscal_puerto", http::of(t->impresoraFiscalPuerto)},
              {"impresora_fiscal_baud_rate", t->impresoraFiscalBaudRate ? Json(*t->impresoraFiscalBaudRate) : Json()}}},
    };
}

Json DemoShop::imagen(const QHash<QString, QString>& rutas, const QString& id) const
{
    const auto ruta = rutas.constFind(id);
    // Null when the id has no picture or the server's address has not been set yet. The two texts
    // are joined as they are, so the stored path brings the slash between them.
    if (ruta == rutas.cend() || _direccionPublica.isEmpty())
        return Json();
    return (_direccionPublica + *ruta).toStdString();
}

Json DemoShop::tenantsJson(const DemoUser& user) const
{
    Json list = Json::array();
    // Memberships whose business cannot be found are left out of the list.
    for (const auto& m : user.memberships)
        if (const DemoTenant* t = tenant(m.tenantId))
            list.push_back(Json{{"id", t->id.toStdString()}, {"nombre_comercio", t->nombreComercio.toStdString()}});
    return list;
}
