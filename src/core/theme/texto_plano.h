#pragma once

class QApplication;
class QLabel;

// Outside text is text. Every label of the application (snack bars, message boxes and tooltips
// are labels too) shows its text as plain text: a name or a note from the server, the local
// store, a file or the user that looks like HTML is shown as typed, never parsed (an <img> would
// load a file). Installed once per application, before the first window. A label that measures
// itself by hand (heightForWidth) before it first shows calls ensurePolished() first.
void instalarTextoPlano(QApplication& app);

// The exception: a label whose text our own code writes with markup. Any outside value put into
// that text must go through QString::toHtmlEscaped(). Returns `label`.
QLabel* conMarcado(QLabel* label);
bool tieneMarcado(const QLabel* label);
