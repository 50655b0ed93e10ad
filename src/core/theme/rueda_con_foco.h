#pragma once

class QApplication;

// The mouse wheel changes a drop-down or a number box only while it has the focus; otherwise it
// scrolls the page under it, so a setting never changes on its way past. The wheel alone never
// gives them the focus either. Installed once per application.
void instalarRuedaConFoco(QApplication& app);
