#pragma once

#include <cstdint>
#include <string>

/// Why a file the user named was not read.
enum class TFileRefusal {
    None,
    /// There is nothing of that name.
    Missing,
    /// A folder, a pipe, a socket or a device: reading one could wait for ever or never end.
    NotRegularFile,
    /// Larger than the reader takes.
    TooLarge,
    /// It could not be opened or read (rights, a failing disk).
    Unreadable,
};

/// A file opened for reading only when it is a regular file no larger than a bound, so that
/// a name that leads to a pipe, a device or a huge file neither hangs the program nor fills
/// its memory. Opening never waits: the name is checked before it is opened, it is opened
/// without waiting for a writer, and the opened descriptor is checked again, so nothing put
/// in the file's place meanwhile gets through. The descriptor closes with the object.
class TRegularFile {
public:
    /// Opens path when it is a regular file of at most maxBytes; otherwise the result is not
    /// open and says why.
    [[nodiscard]] static TRegularFile Open(const std::string& path, std::int64_t maxBytes);
    /// As `Open`, for a name in the folder open as `folder`: the file is reached through that
    /// folder alone, and a symbolic link in its place is not followed (`NotRegularFile`).
    [[nodiscard]] static TRegularFile OpenIn(int folder, const std::string& name, std::int64_t maxBytes);
    /// As `OpenIn`, for the file at the path itself, reached through the folder the path names
    /// ("." for a bare name): a symbolic link at the name is not followed (`NotRegularFile`).
    [[nodiscard]] static TRegularFile OpenAtName(const std::string& path, std::int64_t maxBytes);

    TRegularFile(TRegularFile&& other) noexcept;
    TRegularFile& operator=(TRegularFile&& other) noexcept;
    TRegularFile(const TRegularFile&) = delete;
    TRegularFile& operator=(const TRegularFile&) = delete;
    ~TRegularFile();

    [[nodiscard]] bool IsOpen() const { return fd_ >= 0; }
    [[nodiscard]] TFileRefusal Refusal() const { return refusal_; }
    /// The system's error number behind `Missing` and `Unreadable`, else 0.
    [[nodiscard]] int Error() const { return error_; }
    /// The size the opened file had.
    [[nodiscard]] std::int64_t Size() const { return size_; }

    /// Reads the whole file from its start. A file that has grown past the bound since it was
    /// opened is refused as `TooLarge`; nothing beyond the bound is read.
    [[nodiscard]] TFileRefusal ReadAll(std::string& content);
    /// The open descriptor, still closed by this object; -1 when none is open.
    [[nodiscard]] int Descriptor() const { return fd_; }
    /// Hands the descriptor over to the caller, who closes it from then on.
    [[nodiscard]] int Release();

private:
    TRegularFile(TFileRefusal refusal, int error) : refusal_(refusal), error_(error) {}
    TRegularFile(int fd, std::int64_t size, std::int64_t maxBytes) : fd_(fd), size_(size), maxBytes_(maxBytes) {}
    /// The descriptor just opened, checked to be a regular file within the bound.
    [[nodiscard]] static TRegularFile Checked(int fd, std::int64_t maxBytes);
    void Close();

    int fd_ = -1;
    std::int64_t size_ = 0;
    std::int64_t maxBytes_ = 0;
    TFileRefusal refusal_ = TFileRefusal::None;
    int error_ = 0;
};

/// The whole content of path when it is a regular file of at most maxBytes; content is left
/// empty otherwise.
[[nodiscard]] TFileRefusal ReadRegularFile(const std::string& path, std::int64_t maxBytes, std::string& content);
/// As `ReadRegularFile`, for the file at the name itself: a symbolic link there is not followed
/// (`NotRegularFile`), for a file the program keeps for itself that nothing should lead elsewhere.
[[nodiscard]] TFileRefusal ReadRegularFileAtName(const std::string& path, std::int64_t maxBytes,
                                                 std::string& content);

/// The refusal in one English sentence for the logs, naming the file.
[[nodiscard]] std::string DescribeFileRefusal(TFileRefusal refusal, const std::string& path, std::int64_t maxBytes,
                                              int error = 0);

/// The text key that tells the user about the refusal: "806" for a file that is missing or
/// cannot be read, "806_1" for no regular file, "806_2" for one too large. Each takes the
/// file's name in its "%s"; "806_2" takes the bound in its "%SIZE%".
[[nodiscard]] const char* FileRefusalKey(TFileRefusal refusal);

/// Tells the user in an error box why the file was not read (the text of `FileRefusalKey`).
/// Nothing is shown while the program has no dialog box.
void ShowFileRefusal(TFileRefusal refusal, const std::string& path, std::int64_t maxBytes);

/// The bound as the user reads it: whole mebibytes or kibibytes, e.g. "1 MB", "512 kB".
[[nodiscard]] std::string FormatFileSizeBound(std::int64_t maxBytes);
