#pragma once

#include "TSerializacjaDanych.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// The stream whose whole content is one member of a zip archive, which may be
/// password-protected: the update-package readers name the archive and its password,
/// list the members, load one into the stream and parse it with the ordinary reads.
///
/// Members are read into memory only; nothing is ever extracted to disk. Every failure
/// (missing or corrupt archive, unknown member, wrong password, damaged data, a member
/// above `MaxMemberSize`, an encryption method that cannot be undone) shows as the result
/// false or as an empty member list, with its reason in `GetLastErrorText`; nothing
/// throws. The password is the caller's: it is kept in memory for the archive's
/// operations until the next `SetArchive` and never written anywhere.
///
/// The archive is opened at its first use after `SetArchive` and stays open for the
/// operations that follow, until the next `SetArchive`, a `SaveToFile` or the stream's end:
/// a package of thousands of members is listed and read in one pass, not reopened for each.
class TSerializacjaDanychZPlikuZip : public TSerializacjaDanych {
public:
    /// Members above this many bytes are refused: no update package comes near it, and a
    /// damaged or hostile archive cannot make the program allocate without bound.
    static constexpr std::int64_t MaxMemberSize = 64LL * 1024 * 1024;

    TSerializacjaDanychZPlikuZip();
    ~TSerializacjaDanychZPlikuZip() override;

    /// Writes the whole stream into the archive as that member (replacing a member of the
    /// same name, creating the archive if needed), encrypted with AES-256 when a password
    /// is set. The archive is replaced only once it is complete. False on any failure,
    /// and when the archive is read-only.
    [[nodiscard]] bool SaveToFile(const std::string& member) override;
    /// Replaces the content with the member's bytes, position 0. False, leaving content
    /// and position as they were, when the member cannot be read in full and intact.
    /// The name is matched exactly, else ignoring ASCII case.
    [[nodiscard]] bool LoadFromFile(const std::string& member) override;
    /// Replaces the content with the bytes of the member at that place in the archive's
    /// order, position 0, whatever its stored name. False, leaving content and position as
    /// they were, when the member cannot be read in full and intact.
    [[nodiscard]] virtual bool LoadFromIndex(std::uint64_t index);
    /// As `LoadFromIndex`, but only the first `count` bytes of the member (all of a shorter
    /// one): the rest is neither read nor checked, so a listing need not decrypt whole images.
    [[nodiscard]] bool LoadHeadFromIndex(std::uint64_t index, std::size_t count);

    /// Names the archive and its password (empty: none) for the next operations.
    virtual void SetArchive(const std::string& archiveFileName, const std::string& password);
    [[nodiscard]] virtual std::string GetArchiveFileName() const;
    /// The names of all members in the archive's order; empty when the archive cannot be
    /// opened, an empty name for an entry whose name cannot be read.
    [[nodiscard]] virtual std::vector<std::string> GetMemberNames();
    /// How many members the archive holds; -1 when it cannot be opened.
    [[nodiscard]] virtual std::int64_t GetMemberCount();
    /// The uncompressed size of the member at that place, without reading it; -1 when the
    /// archive cannot be opened, there is no such member or its size is not recorded.
    [[nodiscard]] virtual std::int64_t GetMemberSize(std::uint64_t index);
    /// Why the last failed operation failed, in words for the user.
    [[nodiscard]] std::string GetLastErrorText() const;
    /// Whether the last member load failed because the password does not open the member:
    /// libzip said so, or an encrypted member decrypted to data that fails its checks.
    [[nodiscard]] bool WasLockedOut() const;

private:
    struct TOpenArchive;

    std::string archiveFileName_;
    std::string password_;
    std::string lastErrorText_;
    bool lockedOut_ = false;
    /// The archive named last, once an operation opened it.
    std::unique_ptr<TOpenArchive> open_;

    /// The archive named last, opened now unless it is open already; null (with the reason
    /// in the last error text) when it cannot be opened.
    [[nodiscard]] TOpenArchive* Archive();
    [[nodiscard]] bool LoadMember(const std::string& label, const std::string* name, std::uint64_t index,
                                  std::size_t limit = static_cast<std::size_t>(-1));
};
