#pragma once

#include "TSingleInstanceGuard.h"

#include <memory>
#include <string>

class QLockFile;

/// The single-instance guard as a lock file named after the name, in the user's runtime
/// folder. A lock left behind by a process that no longer runs is taken over; a lock of a
/// running process is never taken over, however old it is.
class TLockFileInstanceGuard final : public TSingleInstanceGuard {
public:
    /// The user's runtime folder (the temporary folder when the system names none).
    TLockFileInstanceGuard();
    explicit TLockFileInstanceGuard(std::string folder);
    ~TLockFileInstanceGuard() override;

    [[nodiscard]] bool TryAcquire(const std::string& name) override;
    [[nodiscard]] const std::string& GetFolder() const { return folder_; }

private:
    std::string folder_;
    std::unique_ptr<QLockFile> lock_;
};
