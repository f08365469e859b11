/*
 * Runs the loading of update packages and leaves the meaning of their members to derived readers.
 * Paths enter a set through ScanDirectory or OpenArchive; LoadAll then takes each one through
 * OpenArchive and ReadArchive, which calls the derived ReadMembers, and that pulls members through
 * ExtractMember or ExtractMemberHead. All of these share one archive stream, so each extraction
 * replaces the last member. The reason for a failure travels in problem_, while keyProblem_ tells
 * a missing key from a bad package.
 */
#include "TCzytnikAktualizacjiZDysku.h"

#include "TDialogBox.h"
#include "TFirmwareObject.h"
#include "TPackageKey.h"
#include "Translate.h"

#include <fnmatch.h>

#include <filesystem>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

TCzytnikAktualizacjiZDysku::TCzytnikAktualizacjiZDysku() = default;

TCzytnikAktualizacjiZDysku::~TCzytnikAktualizacjiZDysku() = default;

void TCzytnikAktualizacjiZDysku::SetLoading() {
    loading_ = true;
}

void TCzytnikAktualizacjiZDysku::ClearLoading() {
    loading_ = false;
}

void TCzytnikAktualizacjiZDysku::SetFileMask(const std::string& mask) {
    fileMask_ = mask;
}

void TCzytnikAktualizacjiZDysku::SetPackageKeyFiles(std::vector<std::string> keyFiles) {
    keyFiles_ = std::move(keyFiles);
}

std::optional<std::string> TCzytnikAktualizacjiZDysku::CanonicalFile(const std::string& path) {
    std::error_code error;
    // The error_code forms report a failed lookup as an error instead of raising, so a bad path
    // simply yields nothing.
    if (path.empty() || !fs::is_regular_file(path, error)) {
        return std::nullopt;
    }
    // Links and relative spellings of one file resolve to the same path, so the set holds it once.
    const fs::path canonical = fs::canonical(path, error);
    if (error) {
        return std::nullopt;
    }
    return canonical.string();
}

void TCzytnikAktualizacjiZDysku::ScanDirectory(const std::string& folder) {
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) {
        return;
    }
    for (const fs::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        // Only the file name is matched, not its folder. The mask "*.zip" takes "A.ZIP", and the
        // initial "*.*" needs a dot in the name.
        if (fnmatch(fileMask_.c_str(), name.c_str(), FNM_CASEFOLD) != 0) {
            continue;
        }
        if (std::optional<std::string> path = CanonicalFile(entry.path().string())) {
            files_.insert(std::move(*path));
        }
    }
}

std::optional<std::string> TCzytnikAktualizacjiZDysku::ObtainPassword() {
    // Each call looks at the key files afresh and leaves its reason in keyProblem_, from which
    // HasPackageKey answers.
    return BuildArchivePassword(keyFiles_, keyProblem_);
}

void TCzytnikAktualizacjiZDysku::CheckPackageKey() {
    (void)ObtainPassword();
}

bool TCzytnikAktualizacjiZDysku::OpenArchive(const std::string& path) {
    const std::optional<std::string> file = CanonicalFile(path);
    if (!file) {
        problem_ = "no such file";
        return false;
    }
    const std::optional<std::string> password = ObtainPassword();
    if (!password) {
        problem_ = keyProblem_;
        files_.insert(*file);
        return false;
    }
    archive_.SetArchive(*file, *password);
    const std::int64_t count = archive_.GetMemberCount();
    if (count < 0) {
        problem_ = archive_.GetLastErrorText();
        memberCount_ = 0;
        return false;
    }
    memberCount_ = static_cast<std::uint64_t>(count);
    // Also runs inside LoadAll's loop over the same set, which is allowed because inserting into a
    // std::set leaves its iterators valid.
    files_.insert(*file);
    return true;
}

bool TCzytnikAktualizacjiZDysku::ReadArchive(TAVirtualVark* model) {
    // Remembers the list length, so a failure halfway through removes this archive's images and no
    // earlier ones.
    const std::size_t before = ImageCount();
    repeatsInArchive_ = 0;
    memberLockedOut_ = false;
    memberOpened_ = false;
    // Set in advance as the reason for failures that bring none of their own, such as an exception
    // from a field read; a failed extraction overwrites it.
    problem_ = "a member is damaged or malformed";
    bool read = false;
    try {
        read = ReadMembers(model);
    } catch (...) {
        read = false;
    }
    if (!read) {
        TakeBackImages(before);
    }
    return read;
}

bool TCzytnikAktualizacjiZDysku::LoadAll(TAVirtualVark* model) {
    // Keeps ExtractMemberHead from showing an error box for each bad package; the reasons go to
    // the log instead.
    SetLoading();
    log_.clear();
    imagesFrom_.clear();
    lockedOut_.clear();
    if (ObtainPassword()) {
        for (auto file = files_.begin(); file != files_.end();) {
            const std::size_t before = ImageCount();
            if (OpenArchive(*file) && ReadArchive(model)) {
                // With 5 images before, 8 after and 2 repeats passed over, the file is credited
                // with 3 + 2 = 5.
                imagesFrom_[*file] = static_cast<unsigned>(ImageCount() - before) + repeatsInArchive_;
                ++file;
            } else if (!HasPackageKey()) {
                // The key went away meanwhile: nothing can be told about the rest.
                ++file;
            } else {
                // Has to be read now, as the next ReadArchive resets the flag.
                if (memberLockedOut_) {
                    lockedOut_.insert(*file);
                }
                Log("\"" + *file + "\" is not read: " + problem_);
                // Erasing invalidates this iterator, so the loop goes on from the one erase
                // returns.
                file = files_.erase(file);
            }
        }
    }
    // Repeats go before sorting, since "first loaded" can only be told from load order.
    RemoveDuplicates();
    SortImages();
    ClearLoading();
    return true;
}

std::optional<unsigned> TCzytnikAktualizacjiZDysku::GetImagesFrom(const std::string& path) const {
    const std::optional<std::string> file = CanonicalFile(path);
    // A file deleted since the load has no canonical path any more; the path as given is then
    // looked up, and matches if it is the stored one.
    const auto found = imagesFrom_.find(file.value_or(path));
    if (found == imagesFrom_.end()) {
        return std::nullopt;
    }
    return found->second;
}

bool TCzytnikAktualizacjiZDysku::IsLockedOut(const std::string& path) const {
    const std::optional<std::string> file = CanonicalFile(path);
    return lockedOut_.count(file.value_or(path)) != 0;
}

bool TCzytnikAktualizacjiZDysku::ExtractMember(std::uint64_t index) {
    // The -1 converts to the largest size_t, a limit no member reaches, so the whole member is
    // loaded.
    return ExtractMemberHead(index, static_cast<std::size_t>(-1));
}

bool TCzytnikAktualizacjiZDysku::ExtractMemberHead(std::uint64_t index, std::size_t count) {
    if (archive_.LoadHeadFromIndex(index, count)) {
        memberOpened_ = true;
        return true;
    }
    // Taken before KeyOpensObjectHead, which loads from the same archive object again.
    problem_ = archive_.GetLastErrorText();
    // Once the key has opened a member of the archive, a later failure is damage; so it is
    // when the key opens the member's start to an object's tag, and only its rest is bad.
    memberLockedOut_ = archive_.WasLockedOut() && !memberOpened_ && !KeyOpensObjectHead(index);
    if (!loading_) {
        if (const std::shared_ptr<TDialogBox> box = GetDialogBox()) {
            box->Show(TDialogBox::Error, Translate("1031_1"), 0);
        }
    }
    return false;
}

bool TCzytnikAktualizacjiZDysku::KeyOpensObjectHead(std::uint64_t index) {
    if (!archive_.LoadHeadFromIndex(index, kObjectTagHeadLength)) {
        return false;
    }
    std::vector<std::uint8_t> head(kObjectTagHeadLength);
    // A shorter member cannot fill the buffer, so it is refused before the read.
    if (archive_.GetSize() < static_cast<int>(head.size())) {
        return false;
    }
    archive_.SetPosition(0);
    archive_.ReadBuffer(head.data(), static_cast<int>(head.size()));
    return IsPackageObjectHead(head);
}

void TCzytnikAktualizacjiZDysku::Log(const std::string& note) {
    log_.push_back(note);
}

std::string TCzytnikAktualizacjiZDysku::Where(std::uint64_t member) const {
    // Indexes start at 0 but notes count from 1, so index 0 reads as "member 1".
    return "\"" + archive_.GetArchiveFileName() + "\", member " + std::to_string(member + 1);
}
