#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

class TRecorderFolder;
class TRegularFile;

/// Where a folder lies as its volume tells it: what tells the same folder of the same stick
/// again once the stick is mounted anew, under another device number.
struct TFolderWhereabouts {
    /// The volume's own identity (its file system's UUID, or its label and size); "" when it
    /// has none that outlasts a mount.
    std::string volume;
    /// The folder's path inside the volume.
    std::string place;
    /// Whether the file system keeps its files' inode numbers on the volume (FAT makes them
    /// up at every mount).
    bool inodesKept = true;
};

/// Where an open folder lies: the volume's identity from the system's names of its disks
/// (`disks`/by-uuid, else `disks`/by-label and the volume's size), its place from the table
/// of mounts.
[[nodiscard]] TFolderWhereabouts SystemFolderWhereabouts(int folder, const std::string& disks = "/dev/disk");
/// Where a held folder's whereabouts are asked: `SystemFolderWhereabouts` unless replaced
/// (tests); an empty function gives the system's back.
void SetFolderWhereaboutsSource(std::function<TFolderWhereabouts(int folder)> source);

/// A folder the technician picked, opened when picked and from then on reached through that
/// opening, never by its path: whatever is later put in its place (a link included) is not
/// followed. It is held only while it is used (an open folder keeps its volume from being
/// unmounted): let go, it is opened anew by its path when it is wanted again, and taken
/// again only when that is still the folder picked: the same device and inode, or, on a
/// stick mounted anew, the same place on the same volume (and, where the file system keeps
/// inode numbers, the same inode).
class THeldFolder {
public:
    enum class TState {
        Held,
        LetGo,
        Gone,   ///< nothing that opens as a folder stands at its path
        Another ///< another folder stands at its path
    };

    /// Opens the folder now; one that cannot be opened now is never reached (`Gone`).
    explicit THeldFolder(std::string path);
    ~THeldFolder();
    THeldFolder(const THeldFolder&) = delete;
    THeldFolder& operator=(const THeldFolder&) = delete;

    [[nodiscard]] const std::string& GetPath() const { return path_; }
    [[nodiscard]] TState GetState() const { return state_; }
    /// The open folder while it is held, else null.
    [[nodiscard]] const TRecorderFolder* GetFolder() const { return folder_.get(); }
    /// Closes the folder until `Retake`.
    void LetGo();
    /// Opens the path anew and holds it when it is the folder picked; nothing changes while
    /// it is held.
    TState Retake();
    /// How often the folder was taken, its first opening included. What a list of an earlier
    /// take showed may no longer be there: the stick was written to meanwhile, or it is
    /// another stick of the same identity (a clone counts as the stick picked).
    [[nodiscard]] std::uint64_t GetTakes() const { return takes_; }

private:
    std::string path_;
    std::unique_ptr<TRecorderFolder> folder_;
    TState state_ = TState::Gone;
    std::uint64_t takes_ = 0;
    bool known_ = false;
    std::uint64_t device_ = 0;
    std::uint64_t inode_ = 0;
    TFolderWhereabouts whereabouts_;
};

/// Where a folder of the recorder lies: a root taken as it is (the mount point of a volume,
/// or a folder the technician picked) and the folders below it. Anyone can label a stick
/// "VARK-REJ", so nothing below the root is trusted: none of those folders may be a symbolic
/// link or lead onto another file system.
struct TFolderPlace {
    TFolderPlace() = default;
    // A plain folder converts: it is its own root, with nothing below.
    TFolderPlace(std::string rootFolder, std::vector<std::string> belowRoot = {}); // NOLINT
    /// The folder picked, held (`THeldFolder`) from now on.
    [[nodiscard]] static TFolderPlace Held(const std::string& folder);

    /// The folder as a path with a trailing "/" ("" when there is no root).
    [[nodiscard]] std::string Path() const;
    [[nodiscard]] bool IsEmpty() const { return root.empty(); }

    std::string root;
    std::vector<std::string> below;
    /// The folder picked, when the root is one (`Held`): it is reached only while held.
    std::shared_ptr<THeldFolder> held;
};

/// What tells a file of a folder from another put under its name later (another stick's, a
/// recording written again): its device and inode, its size and its last-write time.
struct TFileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;

    bool operator==(const TFileStamp& other) const = default;
};

/// A regular file as a listing of its folder found it.
struct TListedFile {
    std::string name;
    TFileStamp stamp;
    /// Its status as found, for what else the listing tells of it (its time).
    struct stat status {};
};

/// Why a folder, or a file in it, is not used.
enum class TFolderFault {
    None,
    Missing,
    Link,            ///< a symbolic link stands where a folder or file was expected
    OtherFileSystem, ///< the folder is the mount point of another file system
    NotAFolder,
    Unreadable
};

/// An opened folder. Its files are reached relative to the open folder and never through a
/// symbolic link: a folder swapped for a link after the check is not followed, and a link
/// in a file's place is neither read nor written through. Only regular files are read,
/// written or deleted; reads and writes never wait on a pipe or a device.
class TRecorderFolder {
public:
    /// What stands under a name in the folder.
    enum class TEntry { Missing, RegularFile, Link, Other };

    /// Opens the root, then each folder below it without following links. On failure
    /// `fault` says why and `where` names the folder at fault below the root ("A/B").
    [[nodiscard]] static std::unique_ptr<TRecorderFolder> Open(const TFolderPlace& place, TFolderFault& fault,
                                                               std::string& where);
    [[nodiscard]] static std::unique_ptr<TRecorderFolder> Open(const TFolderPlace& place);

    ~TRecorderFolder();
    TRecorderFolder(const TRecorderFolder&) = delete;
    TRecorderFolder& operator=(const TRecorderFolder&) = delete;

    [[nodiscard]] TEntry Kind(const std::string& name) const;
    /// Opens the regular file for reading through this folder (a link in its place is not
    /// followed); the result says why when it is not open.
    [[nodiscard]] TRegularFile OpenForReading(const std::string& name) const;
    /// The names of the regular files whose name ends with `suffix` in any case, sorted.
    [[nodiscard]] std::vector<std::string> ListRegularFiles(const std::string& suffix) const;
    /// The same files with their stamps, sorted by name.
    [[nodiscard]] std::vector<TListedFile> ListRegularFileStamps(const std::string& suffix) const;
    /// Whether there is one such file at least; the folder is read only up to the first.
    [[nodiscard]] bool HasRegularFile(const std::string& suffix) const;
    /// The stamp of the regular file under the name now (a link in its place is not
    /// followed); nothing when no regular file stands there.
    [[nodiscard]] std::optional<TFileStamp> Stamp(const std::string& name) const;
    /// The whole regular file; false with the reason when it is something else, larger than
    /// `limit` or unreadable.
    [[nodiscard]] bool ReadFile(const std::string& name, std::int64_t limit, std::string& bytes,
                                std::string& error) const;
    /// Exactly `size` bytes at `offset` of the regular file, past the page cache.
    [[nodiscard]] bool ReadUncached(const std::string& name, std::uint64_t offset, std::size_t size,
                                    std::uint8_t* out) const;
    /// Writes the bytes at offset 0 of the existing regular file and flushes them.
    [[nodiscard]] bool WriteExisting(const std::string& name, const std::uint8_t* bytes, std::size_t size,
                                     std::string& error) const;
    /// Writes the bytes into a new file of the folder, flushes it, reads it back past the
    /// cache and only then renames it over `name` (whatever stands there, a link included,
    /// is replaced, never written through). The old file stays when any step fails.
    [[nodiscard]] bool Replace(const std::string& name, const std::uint8_t* bytes, std::size_t size,
                               std::string& error) const;
    /// Rewrites the regular file as Replace does, line by line: a line (given to `keep`
    /// without its line end) stays, with its own line end, when `keep` says so; "\r\n", "\n"
    /// and a lone "\r" each end a line. Every kept line reads back as it read before: where a
    /// kept line's lone "\r" would come to stand before the next kept line's "\n" (an empty
    /// line after the lines that went), that "\r" is written as "\r\n". A file larger than
    /// `limit` is refused. When no line goes, the file is left as it is; `dropped` says
    /// whether any went.
    [[nodiscard]] bool RewriteLines(const std::string& name, std::int64_t limit,
                                    const std::function<bool(std::string_view line)>& keep, bool& dropped,
                                    std::string& error) const;
    /// Deletes the regular file; anything else stays.
    [[nodiscard]] bool Remove(const std::string& name, std::string& error) const;

private:
    friend class THeldFolder;
    class TReplacement;

    explicit TRecorderFolder(int fd) : fd_(fd) {}
    /// Hands every regular file whose name ends with `suffix` to `take`, in the folder's own
    /// order, until it says to stop; true when it did.
    bool ForEachRegularFile(const std::string& suffix, const std::function<bool(TListedFile&)>& take) const;

    int fd_ = -1;
};
