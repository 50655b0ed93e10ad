#pragma once

class MainApp;
class QWidget;

// What takes the place of the window's last route when it is left: Inicio while someone is signed
// in, or null to keep the route (Inicio itself, the sign-in pages). The window never goes blank.
QWidget* rutaEnLugarDeLaUltima(MainApp& app, const QWidget* ultima);
