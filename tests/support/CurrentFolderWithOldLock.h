#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>

#include <sys/time.h>

/// A fresh current folder for a test, holding an hour-old lock file of someone else's
/// (`kLockText`): what QSettings would take for a stale lock of its own and remove. The folder
/// current before is current again at the end.
class CurrentFolderWithOldLock {
public:
    static constexpr const char* kLockText = "someone else's\n";

    CurrentFolderWithOldLock() = default;
    ~CurrentFolderWithOldLock() {
        if (!before_.isEmpty()) {
            QDir::setCurrent(before_);
        }
    }
    CurrentFolderWithOldLock(const CurrentFolderWithOldLock&) = delete;
    CurrentFolderWithOldLock& operator=(const CurrentFolderWithOldLock&) = delete;

    /// Writes the lock file and makes the folder current; called within ASSERT_NO_FATAL_FAILURE.
    void Enter() {
        QFile lock(LockPath());
        const QByteArray text(kLockText);
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(lock.write(text), text.size());
        lock.close();
        const struct timeval hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
        ASSERT_EQ(::utimes(QFile::encodeName(LockPath()).constData(), hourAgo), 0);
        const QString before = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(folder_.path()));
        before_ = before;
    }

    [[nodiscard]] QString Path() const { return folder_.path(); }
    [[nodiscard]] QString LockPath() const { return folder_.filePath(QStringLiteral(".lock")); }

private:
    QTemporaryDir folder_;
    QString before_;
};
