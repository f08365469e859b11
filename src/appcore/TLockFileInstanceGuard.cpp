/*
 * Lets one copy of the program run per user by holding a lock file in a folder that the user owns
 * and that group and others may not write to. The default constructor keeps the first candidate
 * folder that passes the check, and `TryAcquire` checks it again before taking the lock there. The
 * lock lasts as long as `lock_` does, so the guard has to live for the whole run.
 */
#include "TLockFileInstanceGuard.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QString>

#include <cerrno>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcInstance, "zemo.instance")

std::vector<std::string> CandidateFolders() {
    std::vector<std::string> folders;
    // The runtime folder as the session names it; never a stand-in under the shared /tmp.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        folders.push_back(runtime.toStdString());
    }
    // Tried only after the runtime folder, since the first private folder wins.
    for (const auto location : {QStandardPaths::GenericCacheLocation, QStandardPaths::GenericDataLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        if (!folder.isEmpty()) {
            folders.push_back(folder.toStdString());
        }
    }
    return folders;
}

} // namespace

TLockFileInstanceGuard::TLockFileInstanceGuard() : TLockFileInstanceGuard(ChoosePrivateFolder(CandidateFolders())) {
    if (folder_.empty()) {
        qCWarning(lcInstance, "No folder of this user's own for the single-instance lock: neither the runtime "
                              "folder nor the cache or data folder belongs to this user alone.");
    }
}

TLockFileInstanceGuard::TLockFileInstanceGuard(std::string folder) : folder_(std::move(folder)) {}

// Defined here because the header only declares `QLockFile`, and destroying `lock_` needs the full
// type.
TLockFileInstanceGuard::~TLockFileInstanceGuard() = default;

bool TLockFileInstanceGuard::PreparePrivateFolder(const std::string& folder) {
    if (folder.empty()) {
        return false;
    }
    struct stat info {};
    // Only a missing folder is made; after any other error the last check fails too. `EEXIST` is
    // accepted because another copy may make the folder between the two calls. Mode 0755 passes
    // the check, 0775 does not: the group write bit is set.
    if (::stat(folder.c_str(), &info) != 0 && errno == ENOENT) {
        const QString path = QString::fromStdString(folder);
        const QString parent = QFileInfo(path).absolutePath();
        // Made here, the folder is this user's alone whatever the file-creation mask says.
        if (!QDir().mkpath(parent) || (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)) {
            return false;
        }
    }
    // Checked after making, also what was made: someone else may have made it first.
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string TLockFileInstanceGuard::ChoosePrivateFolder(const std::vector<std::string>& candidates) {
    for (const std::string& folder : candidates) {
        if (PreparePrivateFolder(folder)) {
            return folder;
        }
        qCInfo(lcInstance, "%s is not this user's own folder; the single-instance lock is not kept there.",
               folder.c_str());
    }
    return {};
}

bool TLockFileInstanceGuard::TryAcquire(const std::string& name) {
    // A lock already held is kept, so a repeated call succeeds without touching the file.
    if (lock_ && lock_->isLocked()) {
        return true;
    }
    heldByAnother_ = false;
    if (!PreparePrivateFolder(folder_)) {
        return false;
    }
    lock_ = std::make_unique<QLockFile>(
        QDir(QString::fromStdString(folder_)).filePath(QString::fromStdString(name)));
    // Only a dead owner makes a lock stale: the program may run for days.
    lock_->setStaleLockTime(0);
    // Zero means one try without waiting, so a second copy learns at once that it is not the
    // first.
    if (lock_->tryLock(0)) {
        return true;
    }
    // Other errors, such as no permission to create the file, leave the flag false, so the caller
    // can tell them from a running copy.
    heldByAnother_ = lock_->error() == QLockFile::LockFailedError;
    return false;
}
