#pragma once

// What /proc tells of this process: its threads and its status lines.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <map>

/// The names of this process' threads, with how many of each, as the kernel lists them.
inline std::map<QString, int> ThreadNames() {
    std::map<QString, int> names;
    for (const QString& task :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly)) {
            ++names[QString::fromLocal8Bit(comm.readAll().trimmed())];
        }
    }
    return names;
}

/// A line of /proc/self/status as a number ("VmRSS", "RssAnon", "RssFile" in kB; "Threads"),
/// or -1 where it cannot be read.
inline long StatusNumber(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix)) {
            return line.mid(prefix.size()).trimmed().split(' ').first().toLong();
        }
    }
    return -1;
}
