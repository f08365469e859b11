#include "TSerializacjaDanychZPlikuZip.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <utility>

namespace {

struct ArchiveDiscarder {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveDiscarder>;

struct MemberCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using MemberPtr = std::unique_ptr<zip_file_t, MemberCloser>;

ArchivePtr OpenArchive(const std::string& fileName, int flags) {
    if (fileName.empty()) {
        return nullptr;
    }
    int error = 0;
    return ArchivePtr(zip_open(fileName.c_str(), flags, &error));
}

bool EqualIgnoringAsciiCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::optional<zip_uint64_t> FindMember(zip_t* archive, const std::string& member) {
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    std::optional<zip_uint64_t> caseless;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
        if (name == nullptr) {
            continue;
        }
        if (member == name) {
            return static_cast<zip_uint64_t>(i);
        }
        if (!caseless && EqualIgnoringAsciiCase(member, name)) {
            caseless = static_cast<zip_uint64_t>(i);
        }
    }
    return caseless;
}

/// The member's bytes, or nothing when it cannot be read in full with an intact checksum.
std::optional<std::vector<std::uint8_t>> ReadMember(zip_t* archive, zip_uint64_t index,
                                                    const std::string& password) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0 ||
        stat.size > static_cast<zip_uint64_t>(TSerializacjaDanychZPlikuZip::MaxMemberSize)) {
        return std::nullopt;
    }
    const MemberPtr file(
        zip_fopen_index_encrypted(archive, index, 0, password.empty() ? nullptr : password.c_str()));
    if (!file) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stat.size));
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const zip_int64_t n = zip_fread(file.get(), bytes.data() + filled, bytes.size() - filled);
        if (n <= 0) {
            return std::nullopt;
        }
        filled += static_cast<std::size_t>(n);
    }
    // Reading on to the end makes libzip check the checksum: a wrong password that slips
    // past the password check, or damaged data, fails here rather than giving garbage.
    std::uint8_t extra = 0;
    if (zip_fread(file.get(), &extra, 1) != 0) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace

TSerializacjaDanychZPlikuZip::TSerializacjaDanychZPlikuZip() = default;

TSerializacjaDanychZPlikuZip::~TSerializacjaDanychZPlikuZip() = default;

void TSerializacjaDanychZPlikuZip::SetArchive(const std::string& archiveFileName,
                                              const std::string& password) {
    password_ = password;
    archiveFileName_ = archiveFileName;
}

std::string TSerializacjaDanychZPlikuZip::GetArchiveFileName() const {
    return archiveFileName_;
}

std::vector<std::string> TSerializacjaDanychZPlikuZip::GetMemberNames() {
    std::vector<std::string> names;
    try {
        const ArchivePtr archive = OpenArchive(archiveFileName_, ZIP_RDONLY);
        if (!archive) {
            return names;
        }
        const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
        names.resize(static_cast<std::size_t>(std::max<zip_int64_t>(count, 0)));
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (const char* name = zip_get_name(archive.get(), i, 0)) {
                names[i] = name;
            }
        }
    } catch (...) {
        // Out of memory: the list as far as it got.
    }
    return names;
}

bool TSerializacjaDanychZPlikuZip::LoadFromFile(const std::string& member) {
    try {
        const ArchivePtr archive = OpenArchive(archiveFileName_, ZIP_RDONLY);
        if (!archive) {
            return false;
        }
        const std::optional<zip_uint64_t> index = FindMember(archive.get(), member);
        if (!index) {
            return false;
        }
        std::optional<std::vector<std::uint8_t>> bytes = ReadMember(archive.get(), *index, password_);
        if (!bytes) {
            return false;
        }
        ReplaceContent(std::move(*bytes));
        return true;
    } catch (...) {
        return false;
    }
}

bool TSerializacjaDanychZPlikuZip::SaveToFile(const std::string& member) {
    try {
        if (IsReadOnlyFile(member)) {
            return false;
        }
        ArchivePtr archive = OpenArchive(archiveFileName_, ZIP_CREATE);
        if (!archive) {
            return false;
        }
        // libzip reads the buffer only when the archive is written, so it must outlive
        // the archive's close.
        const std::vector<std::uint8_t> content = GetStore("SaveToFile").Content();
        zip_source_t* source = zip_source_buffer(archive.get(), content.data(), content.size(), 0);
        if (source == nullptr) {
            return false;
        }
        const zip_int64_t index =
            zip_file_add(archive.get(), member.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            return false;
        }
        const auto entry = static_cast<zip_uint64_t>(index);
        if (zip_file_set_external_attributes(archive.get(), entry, 0, ZIP_OPSYS_DOS, 0x20) != 0) {
            return false;
        }
        if (!password_.empty()) {
            const zip_uint16_t method =
                zip_encryption_method_supported(ZIP_EM_AES_256, 1) != 0 ? ZIP_EM_AES_256 : ZIP_EM_TRAD_PKWARE;
            if (zip_file_set_encryption(archive.get(), entry, method, password_.c_str()) != 0) {
                return false;
            }
        }
        // zip_close writes a new archive beside the old one and renames it over it.
        // A failed close leaves the archive open; the pointer then discards it.
        if (zip_close(archive.get()) != 0) {
            return false;
        }
        (void)archive.release();
        return true;
    } catch (...) {
        return false;
    }
}
