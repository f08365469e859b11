#pragma once

#include "TSerializacjaDanychZPlikuZip.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class TAVirtualVark;

/// The reader of update packages found on disk: it keeps the set of package files it
/// knows, opens each as a password-protected zip archive, has the derived reader turn the
/// archive's members into firmware images, and then has it drop repeated images and sort
/// the rest. Members are visited in the archive's order; their stored names mean nothing,
/// each derived reader recognises its own members by the tag at their start.
///
/// The password comes from a key file (see `BuildArchivePassword`). Without a valid key no
/// package opens and every known file stays in the set, so the list comes back once the
/// key is there.
class TCzytnikAktualizacjiZDysku {
public:
    /// Images above this length are refused: no firmware comes near it.
    static constexpr std::uint32_t kMaxImageLength = 1000000;
    /// The firmware upload carries images in segments of this many bytes.
    static constexpr std::size_t kSegmentLength = 272;

    TCzytnikAktualizacjiZDysku();
    TCzytnikAktualizacjiZDysku(const TCzytnikAktualizacjiZDysku&) = delete;
    TCzytnikAktualizacjiZDysku& operator=(const TCzytnikAktualizacjiZDysku&) = delete;

    virtual void SortImages() = 0;
    virtual void RemoveDuplicates() = 0;
    virtual ~TCzytnikAktualizacjiZDysku();
    virtual void SetLoading();
    virtual void ClearLoading();
    /// The mask of the next `ScanDirectory` ("*.*" at first); letter case does not matter.
    virtual void SetFileMask(const std::string& mask);
    /// Adds the files of the folder that match the mask to the file set. A missing folder
    /// adds nothing.
    virtual void ScanDirectory(const std::string& folder);
    /// Opens the package file as the current archive and adds it to the file set. False
    /// when no file is there, no valid package key is found (the file is added all the same,
    /// so it is read once the key is there), or the file is no archive that can be listed.
    [[nodiscard]] virtual bool OpenArchive(const std::string& path);
    /// Appends the images of the current archive for the model (may be null) to the list.
    /// False when the archive must be given up; the images it appended are then taken back.
    [[nodiscard]] virtual bool ReadArchive(TAVirtualVark* model);
    /// Reads every file of the set: a file that cannot be opened or read leaves the set
    /// (unless the package key is missing, which keeps every file), then drops repeated
    /// images and sorts the list. Always true.
    virtual bool LoadAll(TAVirtualVark* model);

    /// Where the package key is looked for, in order (see `PackageKeyFiles`).
    void SetPackageKeyFiles(std::vector<std::string> keyFiles);
    [[nodiscard]] const std::vector<std::string>& GetPackageKeyFiles() const { return keyFiles_; }
    /// Whether the last open or load found a valid key; true before the first.
    [[nodiscard]] bool HasPackageKey() const { return keyProblem_.empty(); }
    /// Why no valid key was found, empty when one was.
    [[nodiscard]] const std::string& GetPackageKeyProblem() const { return keyProblem_; }

    /// The known package files, as canonical paths.
    [[nodiscard]] const std::set<std::string>& GetFiles() const { return files_; }
    /// How many images the file gave the last `LoadAll` (before repeats were dropped);
    /// nothing when it was not read in full (given up, missing, or not in the set).
    [[nodiscard]] std::optional<unsigned> GetImagesFrom(const std::string& path) const;
    /// Whether the last `LoadAll` gave the file up because the package key does not open it
    /// (a package made with another key).
    [[nodiscard]] bool IsLockedOut(const std::string& path) const;
    /// Looks for the package key again, so `HasPackageKey` tells how things stand now.
    void CheckPackageKey();
    /// Since the last `LoadAll`, one line for each file that was dropped, with the reason,
    /// and for each member passed over for a reason worth knowing (an impossible build date).
    [[nodiscard]] const std::vector<std::string>& GetLog() const { return log_; }
    [[nodiscard]] bool IsLoading() const { return loading_; }

protected:
    /// How many members the current archive holds.
    [[nodiscard]] std::uint64_t GetMemberCount() const { return memberCount_; }
    /// Loads member index of the current archive into the archive stream. On failure shows
    /// "1031_1" as an error box unless a load runs, and returns false.
    [[nodiscard]] bool ExtractMember(std::uint64_t index);
    /// As `ExtractMember`, only the member's first `count` bytes.
    [[nodiscard]] bool ExtractMemberHead(std::uint64_t index, std::size_t count);
    /// The size of member index of the current archive, without extracting it; -1 when not
    /// known.
    [[nodiscard]] std::int64_t MemberSize(std::uint64_t index) { return archive_.GetMemberSize(index); }
    /// Tells that the derived reader passed over an image equal to one it holds already; the
    /// image still counts for `GetImagesFrom`.
    void CountRepeat() { ++repeatsInArchive_; }
    /// The archive stream holding the member extracted last.
    [[nodiscard]] TSerializacjaDanychZPlikuZip& Member() { return archive_; }
    void Log(const std::string& note);
    /// A note naming the archive and member being read, for `Log`.
    [[nodiscard]] std::string Where(std::uint64_t member) const;

    /// The derived reader's number of images, and taking the last ones back down to count.
    [[nodiscard]] virtual std::size_t ImageCount() const = 0;
    virtual void TakeBackImages(std::size_t count) = 0;

    /// Keeps of equal images only the first loaded, the others in their order.
    template <class Image, class Equal>
    static void KeepFirstOfEqual(std::vector<Image>& images, Equal equal) {
        std::vector<Image> kept;
        for (Image& image : images) {
            if (std::none_of(kept.begin(), kept.end(),
                             [&](const Image& other) { return equal(other, image); })) {
                kept.push_back(std::move(image));
            }
        }
        images = std::move(kept);
    }

    /// The derived reader's walk over the members of the current archive: appends its
    /// images, false when the archive must be given up. May raise on a member that ends
    /// before one of its fields, which gives the archive up too.
    [[nodiscard]] virtual bool ReadMembers(TAVirtualVark* model) = 0;

private:
    [[nodiscard]] std::optional<std::string> ObtainPassword();
    [[nodiscard]] static std::optional<std::string> CanonicalFile(const std::string& path);
    /// Whether the key opens the start of member index to the tag of a package object: a
    /// member that then fails its checksum is damaged, not locked by another key.
    [[nodiscard]] bool KeyOpensObjectHead(std::uint64_t index);

    TSerializacjaDanychZPlikuZip archive_;
    std::uint64_t memberCount_ = 0;
    /// Images of the current archive passed over as repeats.
    unsigned repeatsInArchive_ = 0;
    bool loading_ = false;
    std::string fileMask_ = "*.*";
    std::set<std::string> files_;
    std::map<std::string, unsigned> imagesFrom_;
    std::set<std::string> lockedOut_;
    /// The last member extraction failed because the key does not open the member.
    bool memberLockedOut_ = false;
    /// A member of the current archive has been read with the key.
    bool memberOpened_ = false;
    std::vector<std::string> keyFiles_;
    std::string keyProblem_;
    /// Why the last open or read failed.
    std::string problem_;
    std::vector<std::string> log_;
};
