#include "TSerializacjaDanychZPlikuZip.h"

#include "LibZip.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

namespace {

// libzip's functions. Called only once an archive has been opened, which loaded them.
const TLibZip& Zip() {
    std::string unused;
    return *LibZip(unused);
}

struct ArchiveDiscarder {
    void operator()(zip_t* archive) const { Zip().discard(archive); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveDiscarder>;

struct MemberCloser {
    void operator()(zip_file_t* file) const { Zip().fclose(file); }
};
using MemberPtr = std::unique_ptr<zip_file_t, MemberCloser>;

ArchivePtr OpenArchive(const std::string& fileName, int flags, std::string& reason) {
    if (fileName.empty()) {
        reason = "No archive named";
        return nullptr;
    }
    if (LibZip(reason) == nullptr) {
        return nullptr;
    }
    int error = 0;
    ArchivePtr archive(Zip().open(fileName.c_str(), flags, &error));
    if (!archive) {
        zip_error_t detail;
        Zip().error_init_with_code(&detail, error);
        reason = "Cannot open the archive \"" + fileName + "\": " + Zip().error_strerror(&detail);
        Zip().error_fini(&detail);
    }
    return archive;
}

// Why a member could not be read, from the error libzip recorded. `lockedOut` tells whether
// the password is the likely cause.
std::string ReadFailure(const std::string& member, zip_error_t* error, bool encrypted, bool& lockedOut) {
    const int code = error != nullptr ? Zip().error_code_zip(error) : ZIP_ER_INTERNAL;
    std::string why;
    lockedOut = false;
    if (code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_NOPASSWD) {
        why = "wrong password";
        lockedOut = true;
    } else if (code == ZIP_ER_CRC || code == ZIP_ER_ZLIB || code == ZIP_ER_COMPRESSED_DATA) {
        // A wrong password that passes the one-byte check of the traditional encryption
        // (one in 256 does) decrypts to garbage and fails here.
        lockedOut = encrypted;
        why = "damaged data or wrong password";
    } else {
        why = error != nullptr ? Zip().error_strerror(error) : "unknown error";
    }
    return "Cannot read \"" + member + "\" from the archive: " + why;
}

std::string AsciiLower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

/// The member's bytes, or nothing (with the reason) when it cannot be read in full with an
/// intact checksum.
std::optional<std::vector<std::uint8_t>> ReadMember(zip_t* archive, zip_uint64_t index,
                                                    const std::string& member, const std::string& password,
                                                    std::string& reason, bool& lockedOut,
                                                    std::size_t limit = static_cast<std::size_t>(-1)) {
    lockedOut = false;
    zip_stat_t stat;
    Zip().stat_init(&stat);
    if (Zip().stat_index(archive, index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
        reason = ReadFailure(member, Zip().get_error(archive), false, lockedOut);
        return std::nullopt;
    }
    const bool encrypted =
        (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && stat.encryption_method != ZIP_EM_NONE;
    if (stat.size > static_cast<zip_uint64_t>(TSerializacjaDanychZPlikuZip::MaxMemberSize)) {
        reason = "The member \"" + member + "\" is too large (over 64 MiB)";
        return std::nullopt;
    }
    // libzip is not asked to open a member whose encryption it cannot undo: the attempt
    // fails anyway, and costs memory each time.
    if (encrypted && Zip().encryption_method_supported(stat.encryption_method, 0) == 0) {
        reason = "The member \"" + member + "\" is encrypted by a method that is not supported";
        return std::nullopt;
    }
    const MemberPtr file(
        Zip().fopen_index_encrypted(archive, index, 0, password.empty() ? nullptr : password.c_str()));
    if (!file) {
        reason = ReadFailure(member, Zip().get_error(archive), encrypted, lockedOut);
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(std::min(static_cast<std::size_t>(stat.size), limit));
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const zip_int64_t n = Zip().fread(file.get(), bytes.data() + filled, bytes.size() - filled);
        if (n <= 0) {
            reason =
                ReadFailure(member, n < 0 ? Zip().file_get_error(file.get()) : nullptr, encrypted, lockedOut);
            return std::nullopt;
        }
        filled += static_cast<std::size_t>(n);
    }
    if (bytes.size() < stat.size) {
        return bytes;
    }
    // Reading on to the end makes libzip check the checksum: a wrong password that slips
    // past the password check, or damaged data, fails here rather than giving garbage.
    std::uint8_t extra = 0;
    if (Zip().fread(file.get(), &extra, 1) != 0) {
        reason = ReadFailure(member, Zip().file_get_error(file.get()), encrypted, lockedOut);
        return std::nullopt;
    }
    return bytes;
}

} // namespace

// The open archive and where its members are by name, built once when it is opened.
struct TSerializacjaDanychZPlikuZip::TOpenArchive {
    ArchivePtr archive;
    std::unordered_map<std::string, zip_uint64_t> exact;
    std::unordered_map<std::string, zip_uint64_t> caseless;

    explicit TOpenArchive(ArchivePtr opened) : archive(std::move(opened)) {
        const zip_int64_t count = Zip().get_num_entries(archive.get(), 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            const auto index = static_cast<zip_uint64_t>(i);
            if (const char* name = Zip().get_name(archive.get(), index, 0)) {
                // Of equal names the first in the archive's order counts.
                exact.emplace(name, index);
                caseless.emplace(AsciiLower(name), index);
            }
        }
    }

    /// The member of that name, else the first whose name differs only in ASCII case.
    [[nodiscard]] std::optional<zip_uint64_t> Find(const std::string& member) const {
        if (const auto found = exact.find(member); found != exact.end()) {
            return found->second;
        }
        if (const auto found = caseless.find(AsciiLower(member)); found != caseless.end()) {
            return found->second;
        }
        return std::nullopt;
    }

    [[nodiscard]] zip_uint64_t Count() const {
        return static_cast<zip_uint64_t>(std::max<zip_int64_t>(Zip().get_num_entries(archive.get(), 0), 0));
    }
};

TSerializacjaDanychZPlikuZip::TSerializacjaDanychZPlikuZip() = default;

TSerializacjaDanychZPlikuZip::~TSerializacjaDanychZPlikuZip() = default;

void TSerializacjaDanychZPlikuZip::SetArchive(const std::string& archiveFileName,
                                              const std::string& password) {
    open_.reset();
    password_ = password;
    archiveFileName_ = archiveFileName;
}

TSerializacjaDanychZPlikuZip::TOpenArchive* TSerializacjaDanychZPlikuZip::Archive() {
    if (!open_) {
        ArchivePtr archive = OpenArchive(archiveFileName_, ZIP_RDONLY, lastErrorText_);
        if (!archive) {
            return nullptr;
        }
        open_ = std::make_unique<TOpenArchive>(std::move(archive));
    }
    // A failure of an earlier operation is no failure of the next.
    Zip().error_clear(open_->archive.get());
    return open_.get();
}

std::string TSerializacjaDanychZPlikuZip::GetArchiveFileName() const {
    return archiveFileName_;
}

std::vector<std::string> TSerializacjaDanychZPlikuZip::GetMemberNames() {
    std::vector<std::string> names;
    try {
        const TOpenArchive* open = Archive();
        if (open == nullptr) {
            return names;
        }
        names.resize(static_cast<std::size_t>(open->Count()));
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (const char* name = Zip().get_name(open->archive.get(), i, 0)) {
                names[i] = name;
            }
        }
    } catch (...) {
        // Out of memory: the list as far as it got.
    }
    return names;
}

bool TSerializacjaDanychZPlikuZip::LoadFromFile(const std::string& member) {
    return LoadMember(member, &member, 0);
}

bool TSerializacjaDanychZPlikuZip::LoadFromIndex(std::uint64_t index) {
    return LoadMember("member " + std::to_string(index + 1), nullptr, index);
}

bool TSerializacjaDanychZPlikuZip::LoadHeadFromIndex(std::uint64_t index, std::size_t count) {
    return LoadMember("member " + std::to_string(index + 1), nullptr, index, count);
}

// Reads the member of that name, or, without a name, the one at that index.
bool TSerializacjaDanychZPlikuZip::LoadMember(const std::string& label, const std::string* name,
                                              std::uint64_t index, std::size_t limit) {
    lockedOut_ = false;
    try {
        const TOpenArchive* open = Archive();
        if (open == nullptr) {
            return false;
        }
        std::optional<zip_uint64_t> found;
        if (name != nullptr) {
            found = open->Find(*name);
        } else if (index < open->Count()) {
            found = index;
        }
        if (!found) {
            lastErrorText_ =
                "No " + (name != nullptr ? "member \"" + label + "\"" : label) + " in the archive";
            return false;
        }
        std::optional<std::vector<std::uint8_t>> bytes =
            ReadMember(open->archive.get(), *found, label, password_, lastErrorText_, lockedOut_, limit);
        if (!bytes) {
            return false;
        }
        ReplaceContent(std::move(*bytes));
        lastErrorText_.clear();
        return true;
    } catch (...) {
        lastErrorText_ = "Not enough memory to read \"" + label + "\"";
        return false;
    }
}

std::int64_t TSerializacjaDanychZPlikuZip::GetMemberCount() {
    try {
        const TOpenArchive* open = Archive();
        if (open == nullptr) {
            return -1;
        }
        lastErrorText_.clear();
        return static_cast<std::int64_t>(open->Count());
    } catch (...) {
        lastErrorText_ = "Not enough memory to open the archive \"" + archiveFileName_ + "\"";
        return -1;
    }
}

std::int64_t TSerializacjaDanychZPlikuZip::GetMemberSize(std::uint64_t index) {
    try {
        const TOpenArchive* open = Archive();
        if (open == nullptr || index >= open->Count()) {
            return -1;
        }
        zip_stat_t stat;
        Zip().stat_init(&stat);
        if (Zip().stat_index(open->archive.get(), index, 0, &stat) != 0 ||
            (stat.valid & ZIP_STAT_SIZE) == 0 ||
            stat.size > static_cast<zip_uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return -1;
        }
        return static_cast<std::int64_t>(stat.size);
    } catch (...) {
        lastErrorText_ = "Not enough memory to open the archive \"" + archiveFileName_ + "\"";
        return -1;
    }
}

std::string TSerializacjaDanychZPlikuZip::GetLastErrorText() const {
    return lastErrorText_;
}

bool TSerializacjaDanychZPlikuZip::WasLockedOut() const {
    return lockedOut_;
}

bool TSerializacjaDanychZPlikuZip::SaveToFile(const std::string& member) {
    try {
        // The archive read so far is about to be replaced: the next read opens the new one.
        open_.reset();
        // The archive is what gets replaced; a file named like the member is no concern.
        if (IsReadOnlyFile(archiveFileName_)) {
            lastErrorText_ = "The archive \"" + archiveFileName_ + "\" is read-only";
            return false;
        }
        ArchivePtr archive = OpenArchive(archiveFileName_, ZIP_CREATE, lastErrorText_);
        if (!archive) {
            return false;
        }
        // libzip reads the buffer only when the archive is written, so it must outlive
        // the archive's close.
        const std::vector<std::uint8_t> content = GetStore("SaveToFile").Content();
        const auto failed = [&] {
            lastErrorText_ =
                "Cannot write the archive \"" + archiveFileName_ + "\": " + Zip().strerror(archive.get());
            return false;
        };
        zip_source_t* source = Zip().source_buffer(archive.get(), content.data(), content.size(), 0);
        if (source == nullptr) {
            return failed();
        }
        const zip_int64_t index =
            Zip().file_add(archive.get(), member.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            Zip().source_free(source);
            return failed();
        }
        const auto entry = static_cast<zip_uint64_t>(index);
        if (Zip().file_set_external_attributes(archive.get(), entry, 0, ZIP_OPSYS_DOS, 0x20) != 0) {
            return failed();
        }
        if (!password_.empty()) {
            const zip_uint16_t method = Zip().encryption_method_supported(ZIP_EM_AES_256, 1) != 0
                                            ? ZIP_EM_AES_256
                                            : ZIP_EM_TRAD_PKWARE;
            if (Zip().file_set_encryption(archive.get(), entry, method, password_.c_str()) != 0) {
                return failed();
            }
        }
        // zip_close writes a new archive beside the old one and renames it over it.
        // A failed close leaves the archive open; the pointer then discards it.
        if (Zip().close(archive.get()) != 0) {
            return failed();
        }
        (void)archive.release();
        lastErrorText_.clear();
        return true;
    } catch (...) {
        lastErrorText_ = "Not enough memory to write the archive \"" + archiveFileName_ + "\"";
        return false;
    }
}
