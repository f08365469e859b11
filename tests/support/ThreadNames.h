#pragma once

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
