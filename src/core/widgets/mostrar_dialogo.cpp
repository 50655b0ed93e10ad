#include "core/widgets/mostrar_dialogo.h"

#include <QPointer>
#include <QTimer>

#include <coroutine>
#include <memory>

namespace {
// Resumes from the event loop once the dialog finished or was destroyed, never inside its signal.
struct FinDelDialogo {
    QPointer<QDialog> dialogo;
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
        dialogo->open();
    }
    int await_resume() const noexcept { return *resultado; }
};
} // namespace

QCoro::Task<int> mostrarDialogo(QDialog* dialogo)
{
    FinDelDialogo fin{dialogo};
    co_return co_await fin;
}
