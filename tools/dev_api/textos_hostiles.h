#pragma once

// --textos-hostiles: every free text the stand-in answers (names, descriptions, brands, notes,
// addresses, messages of errors and notices) becomes a piece of HTML that would load a file,
// so a walk over the application can check that outside text is only ever shown as text.

class QHttpServer;
class QString;

const QString& textoHostil();
// Rewrites the answers of `server` from now on. After the first pull every later one fails with
// that text as its message, so the synchronisation's error shows it too.
void responderConTextosHostiles(QHttpServer& server);
