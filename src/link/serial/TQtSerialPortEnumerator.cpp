/*
 * Asks Qt afresh for the ports on each call and hands them on as standard strings. Names are
 * sorted by `SortKey` and freed of duplicates, so `TCommPort_RS232::RefreshPortList` can compare
 * two listings with == to notice a change. Descriptions stay in Qt's order, because that caller
 * matches them by name.
 */
#include "TQtSerialPortEnumerator.h"

#include <QSerialPortInfo>

#include <algorithm>
#include <cctype>
#include <tuple>

namespace {

// "ttyUSB12" -> ("ttyUSB", 12, "ttyUSB12"): letters first, then the number as a number.
std::tuple<std::string, unsigned long long, std::string> SortKey(const std::string& name) {
    std::size_t digits = name.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1])) != 0) {
        --digits;
    }
    const std::string number = name.substr(digits);
    // More digits than fit are no real device; such names simply sort last among their kind.
    const unsigned long long value = number.empty() ? 0 : (number.size() > 18 ? ~0ULL : std::stoull(number));
    // The full name breaks ties: ttyS1 and ttyS01 both give ("ttyS", 1), yet only identical names
    // compare equal.
    return {name.substr(0, digits), value, name};
}

} // namespace

std::vector<std::string> TQtSerialPortEnumerator::ListDeviceNames() {
    std::vector<std::string> names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        names.push_back(info.portName().toStdString());
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return SortKey(a) < SortKey(b); });
    // `std::unique` drops only neighbouring duplicates, so it relies on the sort above.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::vector<TSerialPortDescription> TQtSerialPortEnumerator::ListDescriptions() {
    std::vector<TSerialPortDescription> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        ports.push_back({info.portName().toStdString(), info.description().toStdString()});
    }
    return ports;
}
