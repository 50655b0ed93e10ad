#pragma once

#include <QObject>
#include <QThread>

#include <mutex>
#include <unordered_set>

// Qt's table of hooks for debugging tools (qhooks_p.h): QtCore calls the functions stored at
// these slots from every QObject constructor and destructor, on every thread.
extern Q_CORE_EXPORT quintptr qtHookData[];

// Keeps track of the QObjects constructed and not yet destroyed while it exists. One at a time.
class ObjetosVivos {
public:
    ObjetosVivos()
    {
        Q_ASSERT(qtHookData[kTamano] > kQuitar && !qtHookData[kAgregar] && !qtHookData[kQuitar]);
        qtHookData[kAgregar] = reinterpret_cast<quintptr>(&agregado);
        qtHookData[kQuitar] = reinterpret_cast<quintptr>(&quitado);
    }
    ~ObjetosVivos()
    {
        qtHookData[kAgregar] = 0;
        qtHookData[kQuitar] = 0;
        std::lock_guard cerrojo(estado().mutex);
        estado().vivos.clear();
    }
    ObjetosVivos(const ObjetosVivos&) = delete;
    ObjetosVivos& operator=(const ObjetosVivos&) = delete;

    // Those that live in the calling thread, threads left out: Qt's own pools start and retire
    // their threads (with their own objects) on their own schedule.
    qint64 cuantos() const
    {
        // Nothing here may create a QObject: its hook would wait for this same lock.
        std::lock_guard cerrojo(estado().mutex);
        qint64 n = 0;
        for (QObject* o : estado().vivos)
            if (o->thread() == QThread::currentThread() && !qobject_cast<QThread*>(o))
                ++n;
        return n;
    }

private:
    // The slots' places in the table, fixed since Qt 5.4.
    static constexpr int kTamano = 1, kAgregar = 3, kQuitar = 4;

    struct Estado {
        std::mutex mutex;
        std::unordered_set<QObject*> vivos;
    };
    static Estado& estado()
    {
        static Estado e;
        return e;
    }
    // A destructor's hook runs before the object is torn down: an object still in the set has
    // its QObject part whole.
    static void agregado(QObject* o)
    {
        std::lock_guard cerrojo(estado().mutex);
        estado().vivos.insert(o);
    }
    static void quitado(QObject* o)
    {
        std::lock_guard cerrojo(estado().mutex);
        estado().vivos.erase(o);
    }
};
