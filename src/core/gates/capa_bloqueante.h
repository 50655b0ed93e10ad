#pragma once

#include <QMap>
#include <QPointer>
#include <QWidget>

class SnackBar;

// The layer of a main window where the gates show their blocking pages. Dialogs are windows
// of their own, so an overlay inside the main window could not cover them: this is a frameless,
// application-modal window that follows the main window and is shown after (above) every open
// dialog. While it shows, an application-wide filter drops every input and shortcut event meant
// for anything outside it, so neither clicks nor keys reach the routes or the dialogs below.
class CapaBloqueante : public QWidget {
    Q_OBJECT
public:
    // The layer of the window that holds `w`, created on first use.
    static CapaBloqueante* de(QWidget* w);
    // The layer that holds `w`, or null when `w` is not on one.
    static CapaBloqueante* conteniendo(const QWidget* w);

    // Shows `pagina` at `nivel` (the highest level shown is the one on top); the layer takes it.
    void mostrar(QWidget* pagina, int nivel);
    // Takes the page away and deletes it later; the layer hides when no page is left.
    void quitar(QWidget* pagina);
    // Takes a page away from whichever layer holds it; deleted later in any case.
    static void retirar(QWidget* pagina);

    bool bloqueando() const { return !_paginas.isEmpty(); }
    QWidget* paginaActual() const;
    SnackBar* snackBar() const { return _snackBar; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    explicit CapaBloqueante(QWidget* ventana);
    void actualizar();
    void seguirVentana();
    void ponerArriba();
    bool esPropio(const QObject* o) const;

    QPointer<QWidget> _ventana;
    QMap<QWidget*, int> _paginas;
    SnackBar* _snackBar;
    bool _filtrando = false;
    bool _reafirmando = false;
};

// Shows a text in the snack bar nearest to `w`: the layer's while `w` is on it, else the window's.
void mostrarAviso(QWidget* w, const QString& texto);
