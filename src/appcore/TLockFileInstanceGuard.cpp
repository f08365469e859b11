#include "TLockFileInstanceGuard.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>
#include <QString>

#include <utility>

namespace {

std::string RuntimeFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        folder = QDir::tempPath();
    }
    return folder.toStdString();
}

} // namespace

TLockFileInstanceGuard::TLockFileInstanceGuard() : TLockFileInstanceGuard(RuntimeFolder()) {}

TLockFileInstanceGuard::TLockFileInstanceGuard(std::string folder) : folder_(std::move(folder)) {}

TLockFileInstanceGuard::~TLockFileInstanceGuard() = default;

bool TLockFileInstanceGuard::TryAcquire(const std::string& name) {
    if (lock_ && lock_->isLocked()) {
        return true;
    }
    if (!QDir().mkpath(QString::fromStdString(folder_))) {
        return false;
    }
    lock_ = std::make_unique<QLockFile>(
        QDir(QString::fromStdString(folder_)).filePath(QString::fromStdString(name)));
    // Only a dead owner makes a lock stale: the program may run for days.
    lock_->setStaleLockTime(0);
    return lock_->tryLock(0);
}
