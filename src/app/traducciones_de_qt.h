#pragma once

class QCoreApplication;

// Qt's own texts (standard buttons, the print and file dialogs) in Spanish, from the translations
// the system ships, and on top our own for the few texts those lack. False when the system's are not
// installed: most of those texts then stay in English.
bool instalarTraduccionesDeQt(QCoreApplication& app);
