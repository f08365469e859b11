#include "PcIdentity.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMessageAuthenticationCode>

#include <utility>

namespace {

// The key that makes the machine's identity into a code of this program only; changing it
// changes every PC's code, so it stays as it is.
constexpr char kApplicationKey[] = "Zemo gas program: PC code in the controller register";
constexpr char kMachineIdFile[] = "/etc/machine-id";

std::function<std::uint32_t()>& PcCodeSource() {
    static std::function<std::uint32_t()> source;
    return source;
}

std::function<QDateTime()>& LocalDateTimeSource() {
    static std::function<QDateTime()> source;
    return source;
}

} // namespace

std::uint32_t PcCodeFromMachineId(const QByteArray& machineId) {
    const QByteArray identity = machineId.trimmed();
    if (identity.isEmpty()) {
        return 0;
    }
    const QByteArray mac =
        QMessageAuthenticationCode::hash(identity, QByteArray(kApplicationKey), QCryptographicHash::Sha256);
    std::uint32_t code = 0;
    for (int i = 3; i >= 0; --i) {
        code = (code << 8) | static_cast<std::uint8_t>(mac.at(i));
    }
    return code;
}

std::uint32_t PcCodeFromMachineIdFile(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    // The identity is one line of 32 hex digits; more than a few lines is no identity file.
    return PcCodeFromMachineId(file.read(4096));
}

std::uint32_t GetSystemVolumeCode() {
    if (PcCodeSource()) {
        return PcCodeSource()();
    }
    static const std::uint32_t code = PcCodeFromMachineIdFile(kMachineIdFile);
    return code;
}

void SetPcCodeSource(std::function<std::uint32_t()> source) {
    PcCodeSource() = std::move(source);
}

QDateTime CurrentLocalDateTime() {
    if (LocalDateTimeSource()) {
        return LocalDateTimeSource()();
    }
    return QDateTime::currentDateTime();
}

void SetLocalDateTimeSource(std::function<QDateTime()> source) {
    LocalDateTimeSource() = std::move(source);
}
