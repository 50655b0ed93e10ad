#pragma once

class QApplication;

// Enter (and the keypad's Enter) on a focused button presses it, as Space does:
// a cashier moving with Tab expects Enter to act on what is focused. Installed once per application.
void instalarEnterEnBotones(QApplication& app);
