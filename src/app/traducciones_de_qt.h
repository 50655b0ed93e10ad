#pragma once

class QCoreApplication;

// Qt's own texts (standard buttons, the print and file dialogs) in Spanish, from the translations
// the system ships. False when they are not installed: those texts then stay in English.
bool instalarTraduccionesDeQt(QCoreApplication& app);
