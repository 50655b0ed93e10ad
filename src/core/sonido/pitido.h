#pragma once

#include <QCoreApplication>
#include <QString>

#include <functional>

class QObject;

// The beep of a unit added to the cart. The audio libraries live in a module of their own
// (ordavio_pitido, beside the executable) that is loaded when the first cart is built, so the
// application starts without them. Without the module, or without an audio device, the cart is
// silent: nothing else changes.
std::function<void()> crearPitido(QObject* dueno, const QString& carpeta = QCoreApplication::applicationDirPath());
