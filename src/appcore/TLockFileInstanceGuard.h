#pragma once

#include "TSingleInstanceGuard.h"

#include <memory>
#include <string>
#include <vector>

class QLockFile;

/// The single-instance guard as a lock file named after the name, in a folder that only this
/// user can write to: in a shared folder such as /tmp anyone could make the lock first and so
/// keep the program from starting. A lock left behind by a process that no longer runs is
/// taken over; a lock of a running process is never taken over, however old it is.
class TLockFileInstanceGuard final : public TSingleInstanceGuard {
public:
    /// The first private folder of: the user's runtime folder, the user's cache folder, the
    /// user's data folder. With none of them private the guard has no folder and takes no name.
    TLockFileInstanceGuard();
    explicit TLockFileInstanceGuard(std::string folder);
    ~TLockFileInstanceGuard() override;

    /// False also when the folder is not private (see `PreparePrivateFolder`).
    [[nodiscard]] bool TryAcquire(const std::string& name) override;
    [[nodiscard]] bool HeldByAnother() const override { return heldByAnother_; }
    [[nodiscard]] const std::string& GetFolder() const { return folder_; }

    /// Makes the folder when it is missing (open to this user only), then tells whether it
    /// belongs to this user and neither its group nor others may write to it, so that nobody
    /// else can put a file there or take one away.
    [[nodiscard]] static bool PreparePrivateFolder(const std::string& folder);
    /// The first of the candidates that `PreparePrivateFolder` accepts; empty when none does.
    [[nodiscard]] static std::string ChoosePrivateFolder(const std::vector<std::string>& candidates);

private:
    std::string folder_;
    std::unique_ptr<QLockFile> lock_;
    bool heldByAnother_ = false;
};
