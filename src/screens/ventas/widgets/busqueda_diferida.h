#pragma once

#include <QLineEdit>
#include <QObject>
#include <QTimer>

#include <chrono>

class CircularProgress;

// The timing of a search-as-you-type box: a search a pause after the last keystroke, none for a
// blank text, and a version that moves with every change so that an answer for a text no
// longer in the box (or overtaken by a newer search) is recognised and dropped.
class BusquedaDiferida : public QObject {
    Q_OBJECT
public:
    explicit BusquedaDiferida(QObject* parent = nullptr);

    void setPausa(std::chrono::milliseconds pausa) { _pausa.setInterval(pausa); }
    // A change of the text: schedules `buscar`, or emits `limpiar` at once for a blank text.
    void textoCambiado(const QString& texto);
    void cancelar() { _pausa.stop(); }
    bool pendiente() const { return _pausa.isActive(); }

    // Around one search: `empezar` gives its ticket, `terminar` says whether its answer is current.
    int empezar();
    bool terminar(int ticket);
    bool ocupado() const { return _enCurso > 0; }

signals:
    void buscar(const QString& texto);
    void limpiar();
    void ocupadoCambiado(bool ocupado);

private:
    QTimer _pausa;
    QString _texto;
    int _version = 0;
    int _enCurso = 0;
};

// A search input: search icon at the left, a small progress indicator at the right while busy.
class CampoBusqueda : public QLineEdit {
    Q_OBJECT
public:
    CampoBusqueda(const QString& hint, qreal textSize, QWidget* parent = nullptr);
    void setOcupado(bool ocupado);
    bool ocupado() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CircularProgress* _progreso;
};

