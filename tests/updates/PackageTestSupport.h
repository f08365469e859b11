#pragma once

// What the package tests share: a folder with a key file and packages written into it.

#include "UpdatePackageWriter.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace packagetest {

using Bytes = std::vector<std::uint8_t>;

/// The key of the test packages and the password it stands for.
inline const std::string kKeyLine =
    "200,1,0,99,17,255,3,42,8,8,130,64,5,77,12,250,9,0,31,100,101,7,66,254,1,2,3,4";
inline const std::string kPassword = "20010991725534288130645771225090311001017662541234";

/// A temporary program folder with "Firmware/" and a data folder holding the key.
class PackageFolder {
public:
    PackageFolder() {
        EXPECT_TRUE(dir_.isValid());
        QDir(dir_.path()).mkpath("Firmware");
        QDir(dir_.path()).mkpath("data");
        WriteText(DataFolder() + "PackageKey", kKeyLine + "\n");
    }

    [[nodiscard]] std::string Root() const { return dir_.path().toStdString() + "/"; }
    [[nodiscard]] std::string Firmware() const { return Root() + "Firmware/"; }
    [[nodiscard]] std::string DataFolder() const { return Root() + "data/"; }
    [[nodiscard]] std::vector<std::string> KeyFiles() const {
        return {DataFolder() + "PackageKey", Root() + "PackageKey"};
    }

    static void WriteText(const std::string& path, const std::string& text) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
        EXPECT_TRUE(out.good()) << path;
    }

    /// Writes a package of the members (named m1, m2, ...) into Firmware/ and returns its path.
    std::string Package(const std::string& name, const std::vector<Bytes>& members,
                        const std::string& password = kPassword) const {
        UpdatePackageWriter writer(password);
        for (std::size_t i = 0; i < members.size(); ++i) {
            writer.Add("m" + std::to_string(i + 1), members[i]);
        }
        const std::string path = Firmware() + name;
        std::string error;
        EXPECT_TRUE(writer.Write(path, error)) << error;
        return path;
    }

private:
    QTemporaryDir dir_;
};

/// The bytes of a file, as they are on disk.
inline Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

/// Puts the bytes in place of the file.
inline void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

/// Scans Firmware/ for "*.fpg" and loads everything, the way an update window refreshes.
template <class Reader, class Model> void Refresh(Reader& reader, const PackageFolder& folder, Model* model) {
    reader.SetPackageKeyFiles(folder.KeyFiles());
    reader.SetFileMask("*.fpg");
    reader.ScanDirectory(folder.Firmware());
    reader.LoadAll(model);
}

/// Default fields with one change, written in place: With<FirmwareObjectFields>([](auto& f) { ... }).
template <class Fields> Fields With(void (*change)(Fields&)) {
    Fields fields;
    change(fields);
    return fields;
}

// The most this process has held in memory since the last reset, in bytes; nothing when the
// system does not tell.
inline std::optional<long long> PeakResident() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            std::istringstream fields(line.substr(6));
            long long kib = 0;
            fields >> kib;
            return kib * 1024;
        }
    }
    return std::nullopt;
}

inline bool ResetPeakResident() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return clear.good();
}

/// A test name made of the case's words.
template <class Case> std::string CaseName(const testing::TestParamInfo<Case>& param) {
    std::string name;
    bool upper = true;
    for (const char c : std::string(param.param.what)) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
            name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

} // namespace packagetest
