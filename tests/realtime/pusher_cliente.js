// A client of the realtime server written by others: joins a private channel and prints what
// happens, one line per step, for the conformance test.
const [, , modulo, key, port, authUrl, token, canal] = process.argv;
const Pusher = require(modulo);
const pusher = new Pusher(key, {
  wsHost: '127.0.0.1',
  wsPort: Number(port),
  forceTLS: false,
  enabledTransports: ['ws'],
  disableStats: true,
  cluster: 'mt1',
  channelAuthorization: { endpoint: authUrl, transport: 'ajax', headers: { Authorization: 'Bearer ' + token } },
});
const ch = pusher.subscribe(canal);
ch.bind('pusher:subscription_succeeded', () => console.log('SUSCRIPTO'));
ch.bind('pusher:subscription_error', (e) => { console.log('RECHAZADO ' + JSON.stringify(e)); process.exit(2); });
ch.bind('codigo.escaneado', (d) => { console.log('CODIGO ' + d.codigo); pusher.disconnect(); process.exit(0); });
// A safeguard so a broken exchange ends the process instead of leaving it behind.
setTimeout(() => { console.log('SIN RESPUESTA'); process.exit(3); }, 30000);
