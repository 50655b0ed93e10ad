/*
 * Reads, writes and deletes keychain entries with one QtKeychain job per call. Each method sets up
 * its job, runs it through runJob, then inspects the error, and fail turns a real one into
 * ProtectedStoreError.
 */
#include "services/protected_store.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

namespace {
template <class Job>
QCoro::Task<void> runJob(Job* job)
{
    // QtKeychain jobs delete themselves after finishing by default. Here the caller's unique_ptr
    // owns the job and reads its error and text afterwards, so that must be off.
    job->setAutoDelete(false);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
}

// The action is a Spanish infinitive that completes the sentence: "leer" gives "No se pudo leer en
// el almacén seguro: ...".
[[noreturn]] void fail(QKeychain::Job* job, const char* action)
{
    const QString text = QStringLiteral("No se pudo %1 en el almacén seguro: %2")
                             .arg(QString::fromUtf8(action), job->errorString());
    throw ProtectedStoreError(text);
}
} // namespace

QCoro::Task<std::optional<QString>> KeychainStore::read(QString key)
{
    std::unique_ptr<QKeychain::ReadPasswordJob> job(new QKeychain::ReadPasswordJob(_service));
    job->setKey(key);
    co_await runJob(job.get());
    // Must come before the general check, which would throw for a missing entry too.
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        fail(job.get(), "leer");
    co_return job->textData();
}

QCoro::Task<void> KeychainStore::write(QString key, QString value)
{
    std::unique_ptr<QKeychain::WritePasswordJob> job(new QKeychain::WritePasswordJob(_service));
    job->setKey(key);
    job->setTextData(value);
    co_await runJob(job.get());
    if (job->error() != QKeychain::NoError)
        fail(job.get(), "guardar");
}

QCoro::Task<void> KeychainStore::remove(QString key)
{
    std::unique_ptr<QKeychain::DeletePasswordJob> job(new QKeychain::DeletePasswordJob(_service));
    job->setKey(key);
    co_await runJob(job.get());
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        fail(job.get(), "borrar");
}
