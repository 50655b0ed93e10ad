/*
 * Holds the protected values in an ordinary map that a test can fill and inspect directly. Each
 * operation checks its own flag first, so a told failure throws before the map is touched.
 */
#pragma once

#include "services/protected_store.h"

#include <QMap>

// In-memory protected store for tests; can be told to fail.
class MemoryProtectedStore : public ProtectedStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        // Counted before the failure check, so a read that throws counts too.
        ++reads;
        if (failReads)
            throw ProtectedStoreError(QStringLiteral("almacén bloqueado"));
        if (!values.contains(key))
            co_return std::nullopt;
        co_return values.value(key);
    }
    QCoro::Task<void> write(QString key, QString value) override
    {
        if (failWrites)
            throw ProtectedStoreError(QStringLiteral("almacén bloqueado"));
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<void> remove(QString key) override
    {
        if (failDeletes)
            throw ProtectedStoreError(QStringLiteral("almacén bloqueado"));
        values.remove(key);
        co_return;
    }

    QMap<QString, QString> values;
    int reads = 0;
    bool failReads = false;
    bool failWrites = false;
    bool failDeletes = false;
};
