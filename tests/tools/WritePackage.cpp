// A viewing tool: writes an update package for the simulated controller of sim_on_pty into
// the "Firmware/" folder of the program's data folder, and beside it the package key that opens
// it (look.sh prints its folder; the data folder is home/data/Zemo II beneath it):
//   build/tests/tools/write_package <folder> <name.fpg> <major> <minor> [segments]
//       [year month day hour minute second] [adapter]
// The image is made for model 3, type 0, board 1, the simulated controller's; segments (of
// 272 bytes, 3 unless given) must be as many as sim_on_pty expects for it to restart. With
// "adapter" last the package holds an OBD-adapter image for the simulated adapter (board 1),
// which keeps reporting its firmware 2.3.
// A key file already in the folder is left as it is.

#include "PackageTestSupport.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "write_package <folder> <name.fpg> <major> <minor> [segments] "
                             "[year month day hour minute second] [adapter]\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const bool adapter = std::string(argv[argc - 1]) == "adapter";
    const int given = adapter ? argc - 1 : argc;
    FirmwareObjectFields fields;
    fields.major = static_cast<std::uint8_t>(std::atoi(argv[3]));
    fields.minor = static_cast<std::uint8_t>(std::atoi(argv[4]));
    const int segments = given > 5 ? std::atoi(argv[5]) : 3;
    if (given > 11) {
        fields.year = std::atoi(argv[6]);
        fields.month = static_cast<std::uint8_t>(std::atoi(argv[7]));
        fields.day = static_cast<std::uint8_t>(std::atoi(argv[8]));
        fields.hour = static_cast<std::uint8_t>(std::atoi(argv[9]));
        fields.minute = static_cast<std::uint8_t>(std::atoi(argv[10]));
        fields.second = static_cast<std::uint8_t>(std::atoi(argv[11]));
    }
    if (adapter) {
        fields.tag = "IlxOBDFirmwareObraz";
        fields.hardware[0] = 0;
        fields.hardware[1] = 0;
        fields.hardware[2] = 1;
    } else {
        fields.hardware[0] = 3;
        fields.hardware[1] = 0;
        fields.hardware[2] = 1;
    }
    fields.image.resize(static_cast<std::size_t>(std::max(segments, 1)) * 272);
    for (std::size_t i = 0; i < fields.image.size(); ++i) {
        fields.image[i] = static_cast<std::uint8_t>((i * 13 + 1) % 0xEF);
    }
    const std::string key = folder + "PackageKey";
    if (!QFile::exists(QString::fromStdString(key))) {
        QFile out(QString::fromStdString(key));
        if (!out.open(QIODevice::WriteOnly) || out.write((packagetest::kKeyLine + "\n").c_str()) < 0) {
            std::fprintf(stderr, "cannot write %s\n", key.c_str());
            return 1;
        }
    }
    const std::string packages = folder + "Firmware/";
    (void)QDir().mkpath(QString::fromStdString(packages));
    std::string error;
    if (!UpdatePackageWriter::WriteSingle(packagetest::kPassword, FirmwareObject(fields), packages + argv[2], error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("%s%s\n", packages.c_str(), argv[2]);
    return 0;
}
