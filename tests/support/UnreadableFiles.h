#pragma once

#include "PipeRescuer.h"
#include "RegularFile.h"

#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// The names a reader must refuse without waiting and without filling memory: a pipe nobody
/// writes to, a device that never ends, a folder, and a regular file one byte over the
/// reader's bound (sparse, so it takes no disk).
///
/// A reader that opens the pipe the blocking way would wait for ever; so that a broken reader
/// fails its test instead of hanging it, a writer opens and closes the pipe once a reader has
/// waited ten seconds, and `Rescued` then tells.
class UnreadableFiles {
public:
    struct Case {
        const char* what;
        std::string path;
        TFileRefusal refusal;
    };

    /// The names end in the extension (".ust", ".lng" and so on).
    UnreadableFiles(std::int64_t maxBytes, const std::string& extension);
    ~UnreadableFiles() = default;
    UnreadableFiles(const UnreadableFiles&) = delete;
    UnreadableFiles& operator=(const UnreadableFiles&) = delete;

    [[nodiscard]] const std::vector<Case>& Cases() const { return cases_; }
    /// True when a reader had to be freed from the pipe.
    [[nodiscard]] bool Rescued() const { return rescuer_->Rescued(); }

private:
    QTemporaryDir folder_;
    std::vector<Case> cases_;
    std::unique_ptr<PipeRescuer> rescuer_;
};
