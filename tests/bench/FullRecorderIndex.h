#pragma once

// The two largest folders of recordings the list is timed on: one whose INFO.LOG is just
// under its 16 MiB limit (200 recordings, each with a start line and then nothing but marks,
// so that nearly every line is a row), and one of many recordings that INFO.LOG does not
// speak of (each listed by its file's own time).

#include "TRecordingsList.h"

#include <QFile>
#include <QString>

inline bool WriteFullRecorderIndex(const QString& folder) {
    constexpr int kRecordings = 200;
    for (int i = 0; i < kRecordings; ++i) {
        QFile file(folder + QString::asprintf("/%05d A.OSC", i));
        if (!file.open(QIODevice::WriteOnly)) {
            return false;
        }
    }
    QByteArray index;
    index.reserve(TRecordingsList::kInfoLogLimit);
    for (int line = 0;; ++line) {
        const QByteArray text =
            QString::asprintf(
                "#%02d.05.2013 %02d:%02d:%02d;E:/Rejestrator/Dane rejestracji/%05d A.OSC;%d;%d;x\r\n",
                1 + line / 86400 % 28, line / 3600 % 24, line / 60 % 60, line % 60, line % kRecordings,
                line < kRecordings ? 1 : 4, line)
                .toLatin1();
        if (index.size() + text.size() > TRecordingsList::kInfoLogLimit) {
            break;
        }
        index += text;
    }
    QFile info(folder + "/INFO.LOG");
    return info.open(QIODevice::WriteOnly) && info.write(index) == index.size();
}

/// `count` empty recordings and no INFO.LOG.
inline bool WriteManyRecordings(const QString& folder, int count) {
    for (int i = 0; i < count; ++i) {
        QFile file(folder + QString::asprintf("/%06d A.OSC", i));
        if (!file.open(QIODevice::WriteOnly)) {
            return false;
        }
    }
    return true;
}
