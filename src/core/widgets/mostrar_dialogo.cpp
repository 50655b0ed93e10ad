#include "core/widgets/mostrar_dialogo.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

#include <coroutine>
#include <memory>

namespace {
// Resumes from the event loop once the dialog finished or was destroyed, never inside its signal.
struct FinDelDialogo {
    QPointer<QDialog> dialogo;
    bool modal = true;
    std::shared_ptr<int> resultado = std::make_shared<int>(QDialog::Rejected);

    bool await_ready() const noexcept { return dialogo.isNull(); }
    void await_suspend(std::coroutine_handle<> esperando)
    {
        struct Enlaces {
            QMetaObject::Connection terminado, destruido;
            bool hecho = false;
        };
        auto enlaces = std::make_shared<Enlaces>();
        auto despertar = [esperando, enlaces] {
            if (enlaces->hecho)
                return;
            enlaces->hecho = true;
            QObject::disconnect(enlaces->terminado);
            QObject::disconnect(enlaces->destruido);
            QTimer::singleShot(0, [esperando] { esperando.resume(); });
        };
        enlaces->terminado = QObject::connect(dialogo.data(), &QDialog::finished, [despertar, r = resultado](int codigo) {
            *r = codigo;
            despertar();
        });
        enlaces->destruido = QObject::connect(dialogo.data(), &QObject::destroyed, despertar);
        if (modal)
            dialogo->open();
        else
            dialogo->show();
    }
    int await_resume() const noexcept { return *resultado; }
};
} // namespace

QCoro::Task<int> mostrarDialogo(QDialog* dialogo)
{
    FinDelDialogo fin{dialogo};
    co_return co_await fin;
}

namespace {
// Covers the dialog's window while it is shown; a click or a key on it dismisses the dialog.
class Velo : public QWidget {
public:
    Velo(QWidget* ventana, QDialog* dialogo) : QWidget(ventana), _dialogo(dialogo)
    {
        setObjectName(QStringLiteral("veloDelDialogo"));
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::StrongFocus);
        setGeometry(ventana->rect());
        ventana->installEventFilter(this);
        raise();
        show();
        setFocus();
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == parent() && e->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
            raise();
        }
        return false;
    }
    void mousePressEvent(QMouseEvent*) override { descartar(); }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Escape)
            descartar();
    }

private:
    void descartar()
    {
        if (_dialogo)
            _dialogo->reject();
    }
    QPointer<QDialog> _dialogo;
};
} // namespace

QCoro::Task<int> mostrarDialogoDescartable(QDialog* dialogo)
{
    QPointer<QWidget> ventana = dialogo->parentWidget() ? dialogo->parentWidget()->window() : nullptr;
    // The veil holds the window's focus meanwhile; it goes back where it was, unless the caller
    // has already put it somewhere else.
    QPointer<QWidget> foco = ventana ? ventana->focusWidget() : nullptr;
    // Not modal: a modal dialog's window never sees the click that should dismiss it.
    QPointer<QWidget> velo = ventana ? new Velo(ventana, dialogo) : nullptr;
    FinDelDialogo fin{dialogo, ventana == nullptr};
    const int resultado = co_await fin;
    const bool focoEnElVelo = velo && ventana && ventana->focusWidget() == velo;
    delete velo.data();
    if (foco && focoEnElVelo)
        foco->setFocus();
    co_return resultado;
}
