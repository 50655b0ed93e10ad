#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>
#include <stdexcept>

// A failure of the platform's protected store (locked, no service, refused).
class ProtectedStoreError : public std::runtime_error {
public:
    explicit ProtectedStoreError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The platform's protected key-value store. A missing entry reads as none; deleting a
// missing entry succeeds; every other failure throws ProtectedStoreError.
class ProtectedStore {
public:
    virtual ~ProtectedStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;
};

// The system keychain through QtKeychain (Secret Service on Linux, Keychain on macOS).
class KeychainStore : public ProtectedStore {
public:
    explicit KeychainStore(QString service = QStringLiteral("Ordavio")) : _service(std::move(service)) {}
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QString _service;
};
