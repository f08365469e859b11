#include "TSettingsIni.h"

#include "TSerializacjaDanych.h"

#include <QByteArray>

#include <cerrno>
#include <climits>
#include <exception>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// More links than this in a row lead nowhere a settings file would be.
constexpr int kMaxLinks = 8;

std::string FolderOf(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

/// The file the name leads to, through links of the user's own alone: each link on the way
/// must belong to the user and lie in a folder of the user's that nobody else may write, or
/// someone else could have put it there to have the settings written over another of the
/// user's files. False, with the reason, at the first link that is not so.
bool FollowOwnLinks(const std::string& path, std::string& target, std::string& reason) {
    const uid_t user = ::geteuid();
    std::string at = path;
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat named {};
        if (::lstat(at.c_str(), &named) != 0 || !S_ISLNK(named.st_mode)) {
            target = at;
            return true;
        }
        const std::string folder = FolderOf(at);
        struct stat holder {};
        if (named.st_uid != user) {
            reason = "The link \"" + at + "\" belongs to another user";
        } else if (::stat(folder.c_str(), &holder) != 0) {
            reason = "The folder of the link \"" + at + "\" cannot be looked at";
        } else if (holder.st_uid != user) {
            reason = "The link \"" + at + "\" lies in a folder of another user";
        } else if ((holder.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
            reason = "The link \"" + at + "\" lies in a folder that other users may write";
        }
        if (!reason.empty()) {
            reason += ": it is not followed, and the settings are kept for this run only.";
            return false;
        }
        char next[PATH_MAX];
        const ssize_t length = ::readlink(at.c_str(), next, sizeof next - 1);
        if (length < 0) {
            target = at;
            return true;
        }
        const std::string leadsTo(next, static_cast<std::size_t>(length));
        at = !leadsTo.empty() && leadsTo.front() == '/' ? leadsTo : folder + "/" + leadsTo;
    }
    reason = "\"" + path +
             "\" leads through too many links: it is not followed, and the settings are kept for "
             "this run only.";
    return false;
}

/// What changed from `before` to `after` applied to `into`: keys set or changed are taken,
/// keys gone are removed, and every other key of `into` stays as it is.
void ApplyChanges(const TIniEntries& before, const TIniEntries& after, TIniEntries& into) {
    for (const auto& [key, value] : after) {
        const auto was = before.find(key);
        if (was == before.end() || was->second.text != value.text) {
            into[key] = value;
        }
    }
    for (const auto& entry : before) {
        if (after.count(entry.first) == 0) {
            into.erase(entry.first);
        }
    }
}

} // namespace

TSettingsIni::TSettingsIni(std::string path, std::int64_t maxBytes)
    : path_(std::move(path)), maxBytes_(maxBytes) {
    std::string target;
    if (!FollowOwnLinks(path_, target, linkRefusal_)) {
        return;
    }
    refusal_ = ReadFile(target, base_, refusalError_);
    if (refusal_ == TFileRefusal::Missing) {
        // No file yet: the first save makes it.
        refusal_ = TFileRefusal::None;
        refusalError_ = 0;
    }
    if (refusal_ == TFileRefusal::None) {
        settings_.SetEntries(base_);
    } else {
        base_.clear();
    }
}

bool TSettingsIni::TFileIdentity::operator==(const TFileIdentity& other) const {
    const auto same = [](const timespec& a, const timespec& b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    return exists == other.exists && device == other.device && inode == other.inode && size == other.size &&
           same(modified, other.modified) && same(changed, other.changed);
}

TSettingsIni::TFileIdentity TSettingsIni::IdentityOf(const struct stat& file) {
    TFileIdentity identity;
    identity.exists = true;
    identity.device = file.st_dev;
    identity.inode = file.st_ino;
    identity.size = file.st_size;
    identity.modified = file.st_mtim;
    identity.changed = file.st_ctim;
    return identity;
}

TSettingsIni::TFileIdentity TSettingsIni::IdentityAt(const std::string& target) {
    struct stat named {};
    if (::lstat(target.c_str(), &named) != 0) {
        TFileIdentity none;
        if (errno != ENOENT) {
            // What cannot be looked at is told apart from every state of the file.
            none.exists = true;
            none.inode = static_cast<ino_t>(-1);
        }
        return none;
    }
    return IdentityOf(named);
}

TFileRefusal TSettingsIni::ReadFile(const std::string& target, TIniEntries& entries, int& error,
                                    TFileIdentity* identity) const {
    entries.clear();
    error = 0;
    if (identity != nullptr) {
        *identity = {};
    }
    // Opened through its folder, where a link put in the file's place is not followed.
    TRegularFile file = TRegularFile::OpenAtName(target, maxBytes_);
    // Taken before the read: a write during it or after it shows as another identity.
    struct stat opened {};
    if (identity != nullptr && file.IsOpen() && ::fstat(file.Descriptor(), &opened) == 0) {
        *identity = IdentityOf(opened);
    }
    std::string content;
    const TFileRefusal refusal = file.IsOpen() ? file.ReadAll(content) : file.Refusal();
    error = file.Error();
    if (refusal == TFileRefusal::None) {
        // Any text gives the keys it holds.
        entries = ParseIniText(QByteArray::fromStdString(content));
    }
    return refusal;
}

std::vector<std::string> TSettingsIni::RemoveStaleSaves() {
    std::vector<std::string> removed;
    std::string target;
    std::string reason;
    if (IsMemoryOnly() || !FollowOwnLinks(path_, target, reason)) {
        return removed;
    }
    const std::string name = NameOf(target);
    const int opened = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = opened < 0 ? nullptr : ::fdopendir(opened);
    if (listing == nullptr) {
        if (opened >= 0) {
            ::close(opened);
        }
        return removed;
    }
    // The listing owns the descriptor from here on.
    const int folder = ::dirfd(listing);
    while (const dirent* entry = ::readdir(listing)) {
        const std::string fileName = entry->d_name;
        struct stat named {};
        // Only a file of the user's own by the name our save gives it: nothing else there
        // is ours to remove.
        if (TSerializacjaDanych::IsTemporaryNameFor(fileName, name) &&
            ::fstatat(folder, fileName.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(named.st_mode) &&
            named.st_uid == ::geteuid() && ::unlinkat(folder, fileName.c_str(), 0) == 0) {
            removed.push_back(FolderOf(target) + "/" + fileName);
        }
    }
    ::closedir(listing);
    return removed;
}

bool TSettingsIni::FittingText(const TIniEntries& entries, QByteArray& text, std::string& error) const {
    text = IniTextOf(entries);
    if (text.size() <= maxBytes_) {
        return true;
    }
    // Lists of empty texts, escapes and names Qt spells longer than a hand did: the same keys
    // in fewer bytes, so the next start still takes the file.
    text = IniTextOf(entries, TIniSpelling::Compact);
    if (text.size() <= maxBytes_) {
        return true;
    }
    error = "The settings were not saved: they take " + std::to_string(text.size()) +
            " bytes, more than the " + std::to_string(maxBytes_) + " a start reads, so \"" + path_ +
            "\" is left as it was.";
    return false;
}

bool TSettingsIni::Save(std::string& error) {
    if (IsMemoryOnly()) {
        return true;
    }
    for (int attempt = 0; attempt < kSaveTries; ++attempt) {
        // Looked at again before each write: a link or something other than a regular file put
        // in the file's place since the start is left as it is (a pipe would hold a writer for
        // ever).
        std::string target;
        std::string reason;
        if (!FollowOwnLinks(path_, target, reason)) {
            error = "The settings were not saved. " + reason;
            return false;
        }
        TIniEntries now;
        int readError = 0;
        TFileIdentity read;
        const TFileRefusal refusal = ReadFile(target, now, readError, &read);
        if (refusal == TFileRefusal::Missing) {
            // Gone meanwhile: made again from what the run knows.
            now = base_;
        } else if (refusal == TFileRefusal::NotRegularFile) {
            error = "The settings were not saved: \"" + path_ + "\" is no regular file now.";
            return false;
        } else if (refusal != TFileRefusal::None) {
            error =
                "The settings were not saved. " + DescribeFileRefusal(refusal, target, maxBytes_, readError);
            return false;
        }
        ApplyChanges(base_, settings_.Entries(), now);
        QByteArray text;
        if (!FittingText(now, text, error)) {
            return false;
        }
        if (TSerializacjaDanych::IsReadOnlyFile(target)) {
            error = "The settings were not saved: \"" + path_ + "\" is read-only.";
            return false;
        }
        // Written beside the file and renamed over it: the old file stays whole until the new
        // one is on disk, and a link followed to it stays a link. The rename waits for no one,
        // so the file is looked at just before it: another program's write since the read
        // (an editor writing it in place, or a new file of its own) is read and merged again.
        TSerializacjaDanych::TReplaceRules rules;
        rules.mode = kFileMode;
        rules.mayReplace = [this, &target, &read] {
            if (beforeReplace_) {
                beforeReplace_();
            }
            return IdentityAt(target) == read;
        };
        try {
            if (!TSerializacjaDanych::ReplaceFileAtName(
                    target, std::vector<std::uint8_t>(text.begin(), text.end()), rules)) {
                continue;
            }
        } catch (const std::exception& failure) {
            error = std::string("The settings were not saved. ") + failure.what();
            return false;
        }
        // From here on the run holds what the file holds, keys written by hand included.
        base_ = now;
        settings_.SetEntries(std::move(now));
        return true;
    }
    error = "The settings were not saved: another program wrote \"" + path_ + "\" again at each of " +
            std::to_string(kSaveTries) + " tries, so it is left as that program wrote it.";
    return false;
}
