/*
 * Finds the mount an open file lies on by matching its device number against the system's table of
 * mounts, and reads single options out of an option list. MountOf has ReadMountTable load the
 * table through the bounded file reader and ParseMountInfo split it into entries. It then keeps
 * the entries of the file's device and uses the path from PathOfOpenFile to choose between several
 * of them. A table that cannot be read becomes an empty list, which MountOf answers with nothing.
 */
#include "MountTable.h"

#include "RegularFile.h"

#include <cerrno>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

/// The table grows with every mount; a machine holds a few hundred at the most.
constexpr std::int64_t kMaxTableBytes = 16 * 1024 * 1024;

/// A field of the table with its escapes ("\040" for a blank) undone.
std::string Unescaped(std::string_view field) {
    // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a blank. A backslash without three octal digits after
    // it is kept as an ordinary character.
    std::string text;
    text.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string_view digits = field.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string_view::npos) {
                text += static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
                // Passes the three digits; the loop's own step passes the backslash.
                i += 3;
                continue;
            }
        }
        text += field[i];
    }
    return text;
}

// Blanks in a row give no empty fields. The views point into the line's text, which must outlive
// them.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t end = line.find(' ', at);
        const std::size_t stop = end == std::string_view::npos ? line.size() : end;
        if (stop > at) {
            fields.push_back(line.substr(at, stop - at));
        }
        at = stop + 1;
    }
    return fields;
}

// Takes plain decimal digits only. Ten of them make at most 9999999999, so the sum cannot overflow
// 64 bits.
std::optional<std::uint64_t> Number(std::string_view text) {
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : text) {
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

/// Whether the path lies at or below the folder.
bool LiesIn(const std::string& path, const std::string& folder) {
    // The root is a case of its own because it already ends in the slash that is looked for after
    // any other folder. That slash keeps "/mnt/ab" from counting as inside "/mnt/a".
    if (folder == "/") {
        return !path.empty() && path.front() == '/';
    }
    return path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

} // namespace

std::vector<TMountEntry> ParseMountInfo(std::string_view text) {
    std::vector<TMountEntry> entries;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // id, parent, major:minor, root, mount point, options, optional fields, "-", file
        // system, source, the file system's options.
        const std::vector<std::string_view> fields = Fields(line);
        // The optional fields vary in number, so the "-" is searched for from the seventh field
        // on. In "25 1 8:2 / / rw shared:1 - ext4 /dev/sda2 rw" it is found at index 7, the file
        // system at 8, the source at 9 and the options at 10.
        std::size_t separator = 6;
        while (separator < fields.size() && fields[separator] != "-") {
            ++separator;
        }
        // A line without "-" leaves the separator at the number of fields and is passed over here
        // too. The file system and source must be there; its options may be missing.
        if (fields.size() < 6 || separator + 2 >= fields.size()) {
            continue;
        }
        const std::string_view device = fields[2];
        const std::size_t colon = device.find(':');
        // Without a colon the whole field is tried as the major number, but the minor one stays
        // empty and the line is dropped.
        const std::optional<std::uint64_t> major = Number(device.substr(0, colon));
        const std::optional<std::uint64_t> minor =
            colon == std::string_view::npos ? std::nullopt : Number(device.substr(colon + 1));
        if (!major || !minor) {
            continue;
        }
        TMountEntry entry;
        // Packed into one number in the same form as `st_dev`, which MountOf compares it with.
        entry.device = makedev(static_cast<unsigned>(*major), static_cast<unsigned>(*minor));
        // Escapes are undone only after the line was split; a blank decoded earlier would cut a
        // path in two.
        entry.root = Unescaped(fields[3]);
        entry.mountPoint = Unescaped(fields[4]);
        entry.fileSystem = Unescaped(fields[separator + 1]);
        entry.source = Unescaped(fields[separator + 2]);
        if (separator + 3 < fields.size()) {
            entry.superOptions = Unescaped(fields[separator + 3]);
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string PathOfOpenFile(int fd) {
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    std::string path(4096, '\0');
    const ssize_t length = ::readlink(link.c_str(), path.data(), path.size());
    // readlink cuts a long path silently, so an answer that fills the buffer counts as no path.
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) {
        return {};
    }
    path.resize(static_cast<std::size_t>(length));
    return path;
}

std::vector<TMountEntry> ReadMountTable(const std::string& table) {
    std::string text;
    if (ReadRegularFile(table, kMaxTableBytes, text) != TFileRefusal::None) {
        return {};
    }
    return ParseMountInfo(text);
}

std::optional<TMountEntry> MountOf(int fd, const std::string& table) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return std::nullopt;
    }
    std::vector<TMountEntry> mounts = ReadMountTable(table);
    if (mounts.empty()) {
        return std::nullopt;
    }
    // When this is empty, no mount point holds it and the first entry of the device is the answer.
    const std::string path = PathOfOpenFile(fd);
    std::optional<TMountEntry> found;
    for (TMountEntry& entry : mounts) {
        if (entry.device != static_cast<std::uint64_t>(status.st_dev)) {
            continue;
        }
        // Of the places the device is mounted at, the deepest that holds the path.
        const bool holds = LiesIn(path, entry.mountPoint);
        // The first entry of the device is taken even if it does not hold the path, so that a
        // listed device always gives an answer. For "/home/x/f" on a device mounted at "/" and
        // "/home", "/" is taken first and then gives way to "/home", which also holds the path and
        // is longer. Equal lengths keep the earlier entry.
        const bool better = !found || (holds && (!LiesIn(path, found->mountPoint) ||
                                                 entry.mountPoint.size() > found->mountPoint.size()));
        if (better) {
            found = std::move(entry);
        }
    }
    return found;
}

// The whole name must match: "uid" is not found in "uidx=5", because no "=" follows it there. Of
// repeated options the first one counts.
std::optional<std::string> MountOption(const std::string& options, const std::string& name) {
    std::size_t at = 0;
    // `at` may equal the size after a trailing comma or for an empty list; that last, empty option
    // is looked at and the search ends.
    while (at <= options.size()) {
        const std::size_t end = options.find(',', at);
        const std::string option =
            options.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (option == name) {
            return std::string();
        }
        if (option.size() > name.size() && option.compare(0, name.size(), name) == 0 &&
            option[name.size()] == '=') {
            return option.substr(name.size() + 1);
        }
        if (end == std::string::npos) {
            break;
        }
        at = end + 1;
    }
    return std::nullopt;
}
