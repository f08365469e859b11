#pragma once

#include "RegularFile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

/// The program's binary stream: a cursor over bytes with typed little-endian writes and
/// reads. It adds no header, tag, alignment or checksum of its own, so a file written
/// through it is exactly the items in the order they were written; settings files,
/// oscilloscope recordings and update packages are built from these items.
///
/// Every item is read and written at the current position, which then moves past it.
/// A read that finds too few bytes raises "Stream read error", a write that cannot
/// store every byte raises "Stream write error" (both `Exception`). The position may
/// lie beyond the end: reads then fail, `GetRemaining` raises and a write in memory
/// extends the content with zero bytes.
class TSerializacjaDanych {
public:
    /// An empty stream in memory (size 0, position 0).
    TSerializacjaDanych();
    TSerializacjaDanych(const TSerializacjaDanych&) = delete;
    TSerializacjaDanych& operator=(const TSerializacjaDanych&) = delete;
    virtual ~TSerializacjaDanych();

    /// Writes the whole content to a file, replacing it only once the new file is
    /// complete. False, writing nothing, when the target exists and is read-only;
    /// raises `Exception` (with the system's reason) when the file cannot be written.
    /// The position is not changed.
    [[nodiscard]] virtual bool SaveToFile(const std::string& path);
    /// As `SaveToFile`, for the name itself: a link found there is replaced by the new file,
    /// never followed.
    [[nodiscard]] bool SaveToFileAtName(const std::string& path);
    /// Whether a file of that name exists and may not be written (no owner write bit).
    [[nodiscard]] static bool IsReadOnlyFile(const std::string& path);
    /// How `ReplaceFileAtName` replaces a file.
    struct TReplaceRules {
        /// The new file's permission bits, whatever the umask; none: those of the file it
        /// replaces, or 0666 less the umask for a new one.
        std::optional<mode_t> mode;
        /// Asked once the new content is on disk, just before it takes the file's place:
        /// false leaves the file as it is.
        std::function<bool()> mayReplace;
    };
    /// Writes bytes as `SaveToFileAtName` does (a temporary file beside path renamed over it;
    /// in place where the folder takes no new file) by the rules. False when `mayReplace` said
    /// no: the file is then as it was and nothing is left beside it. Raises `Exception` with
    /// the reason when the file cannot be written.
    [[nodiscard]] static bool ReplaceFileAtName(const std::string& path,
                                                const std::vector<std::uint8_t>& bytes,
                                                const TReplaceRules& rules);
    /// Whether a file name in a folder is that of a temporary file a save makes for the file
    /// of that name beside it (".<name>.<8 hex digits>.tmp"), which only a save cut short
    /// leaves behind.
    [[nodiscard]] static bool IsTemporaryNameFor(const std::string& fileName, const std::string& name);
    /// Replaces the content with the whole file and sets the position to 0. False when
    /// the file is missing, cannot be read, is no regular file or is larger than the file
    /// size limit; the content is then left as it was and `GetLoadRefusal` says why.
    [[nodiscard]] virtual bool LoadFromFile(const std::string& path);
    [[nodiscard]] virtual int GetSize() const;

    /// The largest file `LoadFromFile` takes: the stream's own 32-bit limit unless a reader
    /// sets it lower for the files it reads.
    void SetFileSizeLimit(std::int64_t maxBytes) { fileSizeLimit_ = maxBytes; }
    [[nodiscard]] std::int64_t GetFileSizeLimit() const { return fileSizeLimit_; }
    /// Why the last `LoadFromFile` took no file (`TFileRefusal::None` after one that worked).
    [[nodiscard]] TFileRefusal GetLoadRefusal() const { return loadRefusal_; }
    /// Size minus position; raises "Stream position > size" when the position lies
    /// beyond the end.
    [[nodiscard]] virtual int GetRemaining() const;
    [[nodiscard]] virtual int GetPosition() const;
    virtual void SetPosition(std::uint32_t offset);
    /// Empties the stream (size 0, position 0).
    virtual void Clear();
    /// Moves the position by count bytes, backwards when negative. Past the end is
    /// allowed, before the start is not.
    virtual void Skip(std::int32_t count);
    /// Copies the whole content of other, from its first byte, in at this position;
    /// other's position stays where it was.
    virtual void Append(const TSerializacjaDanych& other);

    virtual void WriteByte(std::uint8_t value);
    virtual void WriteDouble(double value);
    virtual void WriteInt32(std::int32_t value);
    /// Int32 byte count, then the bytes; no terminator.
    virtual void WriteString(const std::string& text);
    virtual void WriteBuffer(const void* data, int count);
    virtual void WriteChar(char value);
    /// One length byte, the text, then zero bytes up to width when the text is shorter.
    /// A text longer than 255 bytes cannot be read back and is refused with `Exception`.
    virtual void WriteShortString(const std::string& text, std::uint8_t width);
    /// Exactly width bytes: the text cut to width or filled up with zero bytes.
    virtual void WriteFixedString(const std::string& text, std::uint8_t width);

    [[nodiscard]] virtual std::uint8_t ReadByte();
    [[nodiscard]] virtual double ReadDouble();
    [[nodiscard]] virtual std::int32_t ReadInt32();
    /// A stored length above 100000 reads as an empty text (only the four length bytes
    /// are consumed); a negative length raises `Exception`.
    [[nodiscard]] virtual std::string ReadString();
    virtual void ReadBuffer(void* data, int count);
    [[nodiscard]] virtual char ReadChar();
    /// Reads a field written by `WriteShortString` with the same width. A field that the
    /// end of the stream cuts short raises "Stream read error" and leaves the position
    /// where the field began.
    [[nodiscard]] virtual std::string ReadShortString(std::uint8_t width);
    /// Width bytes as they are, zero bytes included; cut to what remains.
    [[nodiscard]] virtual std::string ReadFixedString(std::uint8_t width);

protected:
    /// The bytes under the cursor: memory, a file, or whatever a derived form keeps.
    class Store {
    public:
        virtual ~Store() = default;
        [[nodiscard]] virtual std::int64_t Size() const = 0;
        [[nodiscard]] virtual std::int64_t Position() const = 0;
        /// May lie beyond the end.
        virtual void Seek(std::int64_t position) = 0;
        /// Returns the number of bytes read.
        virtual std::int64_t Read(void* data, std::int64_t count) = 0;
        /// Returns the number of bytes written.
        virtual std::int64_t Write(const void* data, std::int64_t count) = 0;
        /// The whole content; the position does not change.
        [[nodiscard]] virtual std::vector<std::uint8_t> Content() const = 0;
    };

    /// The bytes of a stream kept in memory; nullptr when the stream works on a file or
    /// has none.
    [[nodiscard]] std::vector<std::uint8_t>* MemoryContent();
    [[nodiscard]] const std::vector<std::uint8_t>* MemoryContent() const;
    /// Makes bytes the whole content, kept in memory, with the position at 0.
    void ReplaceContent(std::vector<std::uint8_t> bytes);
    /// Installs another store; nullptr leaves the stream without one, and every
    /// operation but the file operations, `Clear` and `Close` then raises.
    void SetStore(std::unique_ptr<Store> store);
    [[nodiscard]] bool HasStore() const { return store_ != nullptr; }
    void SetLoadRefusal(TFileRefusal refusal) { loadRefusal_ = refusal; }
    /// The store, or an `Exception` "error! in TSerializacjaDanych::<operation>" when there
    /// is none.
    [[nodiscard]] Store& GetStore(const char* operation) const;

    /// Writes bytes to a temporary file beside path and renames it over path, so a
    /// failure never leaves a partial file behind. Where no file can be made in the
    /// folder but the file itself may be written, it is rewritten in place, its old
    /// contents put back when that fails. Raises `Exception` with the reason.
    static void WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

private:
    class MemoryStore;

    [[nodiscard]] bool SaveMemoryTo(const std::string& path, bool followLink, const char* operation);

    /// Writes a new file beside target and renames it over target; path names the file in
    /// the errors.
    [[nodiscard]] static bool ReplaceFile(const std::string& path, const std::string& target,
                                          const std::vector<std::uint8_t>& bytes,
                                          const TReplaceRules& rules = {});
    static void WriteInPlace(const std::string& path, const std::string& target,
                             const std::vector<std::uint8_t>& bytes, std::optional<mode_t> mode);

    void PutBytes(const void* data, std::int64_t count);

    std::unique_ptr<Store> store_;
    std::int64_t fileSizeLimit_ = INT32_MAX;
    TFileRefusal loadRefusal_ = TFileRefusal::None;
};
