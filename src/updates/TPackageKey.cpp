#include "TPackageKey.h"

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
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

} // namespace

std::vector<std::string> PackageKeyFiles(const std::string& dataFolder, const std::string& programFolder) {
    return {dataFolder + kPackageKeyFileName, programFolder + kPackageKeyFileName};
}

std::optional<std::string> BuildArchivePassword(const std::vector<std::string>& keyFiles,
                                                std::string& reason) {
    for (const std::string& path : keyFiles) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error)) {
            continue;
        }
        const std::uintmax_t size = std::filesystem::file_size(path, error);
        std::ifstream in(path, std::ios::binary);
        if (error || size > kMaxKeyFileSize || !in) {
            reason = "The package key \"" + path + "\" cannot be read";
            return std::nullopt;
        }
        std::ostringstream text;
        text << in.rdbuf();
        if (std::optional<std::string> password = ParseKey(text.str())) {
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
