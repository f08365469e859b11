#include "TPackageKey.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <sstream>

namespace {

constexpr std::size_t kKeyLength = 28;
// A key file is one short line; anything much longer is not a key.
constexpr std::uintmax_t kMaxKeyFileSize = 1024;

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The password from the file's text, or nothing when the text is no key.
std::optional<std::string> ParseKey(const std::string& text) {
    const std::string line = Trim(text);
    if (line.find_first_of("\r\n") != std::string::npos) {
        return std::nullopt;
    }
    std::string password;
    std::size_t values = 0;
    std::istringstream fields(line);
    std::string field;
    while (std::getline(fields, field, ',')) {
        field = Trim(field);
        if (field.empty() || field.size() > 3) {
            return std::nullopt;
        }
        int value = 0;
        for (const char c : field) {
            if (std::isdigit(static_cast<unsigned char>(c)) == 0) {
                return std::nullopt;
            }
            value = value * 10 + (c - '0');
        }
        if (value > 255) {
            return std::nullopt;
        }
        password += std::to_string(value);
        ++values;
    }
    // A trailing comma leaves an empty last field that getline does not report.
    if (values != kKeyLength || line.back() == ',') {
        return std::nullopt;
    }
    return password;
}

enum class EKeyFile { Missing, NotRegular, Unreadable, Read };

struct FileCloser {
    int fd;
    ~FileCloser() { ::close(fd); }
};

// The file's text when it is a regular file of key size. Opened without blocking, so a
// FIFO or a device put in the key's place is refused rather than waited on; what is read
// is bounded whatever the file does meanwhile.
EKeyFile ReadKeyFile(const std::string& path, std::string& text) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return errno == ENOENT || errno == ENOTDIR ? EKeyFile::Missing : EKeyFile::Unreadable;
    }
    if (!S_ISREG(info.st_mode)) {
        return EKeyFile::NotRegular;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return EKeyFile::Unreadable;
    }
    const FileCloser closer{fd};
    // The file may have been swapped since the look above.
    if (::fstat(fd, &info) != 0) {
        return EKeyFile::Unreadable;
    }
    if (!S_ISREG(info.st_mode)) {
        return EKeyFile::NotRegular;
    }
    if (info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) > kMaxKeyFileSize) {
        return EKeyFile::Unreadable;
    }
    char buffer[kMaxKeyFileSize + 1];
    std::size_t filled = 0;
    while (filled < sizeof buffer) {
        const ssize_t n = ::read(fd, buffer + filled, sizeof buffer - filled);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return EKeyFile::Unreadable;
        }
        if (n == 0) {
            break;
        }
        filled += static_cast<std::size_t>(n);
    }
    // Grown past the bound since its size was taken.
    if (filled > kMaxKeyFileSize) {
        return EKeyFile::Unreadable;
    }
    text.assign(buffer, filled);
    return EKeyFile::Read;
}

} // namespace

std::vector<std::string> PackageKeyFiles(const std::string& dataFolder, const std::string& programFolder) {
    return {dataFolder + kPackageKeyFileName, programFolder + kPackageKeyFileName};
}

std::optional<std::string> BuildArchivePassword(const std::vector<std::string>& keyFiles,
                                                std::string& reason) {
    for (const std::string& path : keyFiles) {
        std::string text;
        switch (ReadKeyFile(path, text)) {
        case EKeyFile::Missing:
            continue;
        case EKeyFile::NotRegular:
            reason = "The package key \"" + path + "\" is not a regular file";
            return std::nullopt;
        case EKeyFile::Unreadable:
            reason = "The package key \"" + path + "\" cannot be read";
            return std::nullopt;
        case EKeyFile::Read:
            break;
        }
        if (std::optional<std::string> password = ParseKey(text)) {
            reason.clear();
            return password;
        }
        reason =
            "The package key \"" + path + "\" is not one line of 28 comma-separated values from 0 to 255";
        return std::nullopt;
    }
    reason = "No package key found";
    return std::nullopt;
}
