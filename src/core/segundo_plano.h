#pragma once

// Work kept off the GUI thread: run on Qt's global thread pool and awaited, or freed there.

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

// Hands the heap freed so far back to the system; after a large answer is gone, the allocator
// would otherwise keep it for the rest of the run. Does nothing where the allocator cannot.
void devolverMemoriaLibre();

// Runs `fn()` on Qt's global thread pool. The awaiting coroutine resumes on its own thread with
// the result moved out (awaiting a QFuture<T> would copy it), or with the exception `fn` threw.
template <class F>
QCoro::Task<std::invoke_result_t<F&>> enSegundoPlano(F fn)
{
    using R = std::invoke_result_t<F&>;
    struct Estado {
        QPromise<void> promesa;
        std::optional<std::conditional_t<std::is_void_v<R>, bool, R>> resultado;
    };
    auto estado = std::make_shared<Estado>();
    QFuture<void> listo = estado->promesa.future();
    estado->promesa.start();
    // Shared so that a move-only `fn` fits the pool's copyable function.
    QThreadPool::globalInstance()->start([estado, tarea = std::make_shared<F>(std::move(fn))] {
        try {
            if constexpr (std::is_void_v<R>)
                (*tarea)();
            else
                estado->resultado.emplace((*tarea)());
        } catch (...) {
            estado->promesa.setException(std::current_exception());
        }
        estado->promesa.finish();
    });
    co_await listo;
    if constexpr (!std::is_void_v<R>)
        co_return std::move(*estado->resultado);
}

// `valor` shared; the last owner to let go, on whatever thread, has it freed on the pool and then
// the heap handed back: freeing a large decoded answer takes a while.
template <class T>
std::shared_ptr<const T> liberadoEnSegundoPlano(T valor)
{
    return std::shared_ptr<const T>(new T(std::move(valor)), [](const T* v) {
        QThreadPool::globalInstance()->start([v] {
            delete v;
            devolverMemoriaLibre();
        });
    });
}
