/*
 * Accepts loopback connections, cuts the incoming bytes into whole requests and asks the test's
 * function what to do with each one. The step then decides whether the request is answered here,
 * dropped, or forwarded and its answer returned whole, in part, late or not at all. Bytes that do
 * not yet form a whole request wait in _recibido under their socket, and that entry goes when the
 * client is cut, held back or disconnected.
 */
#include "support/proxy_con_fallas.h"

namespace {

// The length of the first whole HTTP message in `datos` (head and Content-Length body), or -1.
qsizetype largoDeMensaje(const QByteArray& datos)
{
    const qsizetype fin = datos.indexOf("\r\n\r\n");
    if (fin < 0)
        return -1;
    qsizetype cuerpo = 0;
    // Splitting on LF leaves a CR at the end of a header line, which trimmed() takes off before
    // the number is read. Without the header the body counts as empty.
    for (const QByteArray& linea : datos.left(fin).split('\n'))
        if (linea.toLower().startsWith("content-length:"))
            cuerpo = linea.mid(15).trimmed().toLongLong();
    return datos.size() >= fin + 4 + cuerpo ? fin + 4 + cuerpo : -1;
}

QByteArray respuestaPropia(int status, const QByteArray& razon, const QByteArray& mensaje)
{
    const QByteArray cuerpo = "{\"message\":\"" + mensaje + "\"}";
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + razon + "\r\nContent-Type: application/json\r\nContent-Length: " +
           QByteArray::number(cuerpo.size()) + "\r\n\r\n" + cuerpo;
}

} // namespace

ProxyConFallas::ProxyConFallas(quint16 destino, Elegir elegir) : _destino(destino), _elegir(std::move(elegir))
{
    _servidor.listen(QHostAddress::LocalHost, 0);
    connect(&_servidor, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* cliente = _servidor.nextPendingConnection()) {
            connect(cliente, &QTcpSocket::readyRead, this, [this, cliente] { atender(cliente); });
            connect(cliente, &QTcpSocket::disconnected, this, [this, cliente] {
                _recibido.remove(cliente);
                cliente->deleteLater();
            });
        }
    });
}

void ProxyConFallas::atender(QTcpSocket* cliente)
{
    if (cliente->state() != QAbstractSocket::ConnectedState || _demorados.contains(cliente))
        return;
    // This reference dies once the entry is removed, so the branches that drop the client return
    // at once. Forwarding only blocks on its own socket and runs no event loop, so no other client
    // can change the hash meanwhile.
    QByteArray& pendiente = _recibido[cliente];
    pendiente += cliente->readAll();
    for (qsizetype largo; (largo = largoDeMensaje(pendiente)) >= 0;) {
        const QByteArray pedido = pendiente.left(largo);
        pendiente.remove(0, largo);
        const QList<QByteArray> linea = pedido.left(pedido.indexOf("\r\n")).split(' ');
        const QByteArray metodo = linea.value(0);
        QByteArray ruta = linea.value(1);
        if (const qsizetype q = ruta.indexOf('?'); q >= 0)
            ruta.truncate(q);
        recibidos.append(metodo + ' ' + ruta);
        const Paso paso = _elegir(metodo, ruta);

        if (paso == Paso::propio500) {
            cliente->write(respuestaPropia(500, "Internal Server Error", "Falla de prueba"));
            continue;
        }
        if (paso == Paso::propio429) {
            cliente->write(respuestaPropia(429, "Too Many Requests", "Demasiados pedidos"));
            continue;
        }
        if (paso == Paso::cortarAntes)
            return cortar(cliente);

        const QByteArray respuesta = reenviar(pedido);
        // Counts the blank line too: with a head of 100 bytes and a body of 40, the cut head sends
        // 50 bytes and the cut body 120.
        const qsizetype cabecera = respuesta.indexOf("\r\n\r\n") + 4;
        if (paso == Paso::pasar) {
            cliente->write(respuesta);
            continue;
        }
        if (paso == Paso::tarde) {
            // The client's own time-out ends it; its connection closing removes it.
            _recibido.remove(cliente);
            _demorados.append(cliente);
            return;
        }
        if (paso == Paso::cabeceraCortada)
            cliente->write(respuesta.left(cabecera / 2));
        else if (paso == Paso::cuerpoCortado)
            cliente->write(respuesta.left(cabecera + (respuesta.size() - cabecera) / 2));
        return cortar(cliente); // cortarDespues sends nothing at all
    }
}

void ProxyConFallas::cortar(QTcpSocket* cliente)
{
    _recibido.remove(cliente);
    cliente->disconnectFromHost(); // what was written still goes out first
}

QByteArray ProxyConFallas::reenviar(const QByteArray& pedido) const
{
    QTcpSocket servidor;
    servidor.connectToHost(QHostAddress::LocalHost, _destino);
    if (!servidor.waitForConnected(5000))
        return {};
    servidor.write(pedido);
    QByteArray respuesta;
    // Ends at a whole message, at 5 s without new data or at a closed connection; in the last two
    // cases what came so far is returned.
    while (largoDeMensaje(respuesta) < 0 && servidor.waitForReadyRead(5000))
        respuesta += servidor.readAll();
    return respuesta;
}
