#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

/// Writes update packages for tests: zip archives whose members are encrypted with the
/// traditional PKWARE method and stored without compression (zero-filled ones compressed),
/// packed with libzip, in the order they were added.
class UpdatePackageWriter {
public:
    using Bytes = std::vector<std::uint8_t>;

    explicit UpdatePackageWriter(std::string password) : password_(std::move(password)) {}

    UpdatePackageWriter& Add(const std::string& name, Bytes content) {
        members_.push_back({name, std::move(content), 0});
        return *this;
    }
    /// A member of `size` bytes that starts with `head` and goes on with zero bytes; it is
    /// compressed and made while the archive is written, so a huge member costs a small
    /// file and little memory.
    UpdatePackageWriter& AddZeroFilled(const std::string& name, Bytes head, std::uint64_t size) {
        members_.push_back({name, std::move(head), size});
        return *this;
    }
    /// Writes the archive, replacing any file there; false with the reason in error.
    [[nodiscard]] bool Write(const std::string& path, std::string& error) const;
    /// A package of one member, "m1", written to path.
    [[nodiscard]] static bool WriteSingle(const std::string& password, Bytes content, const std::string& path,
                                          std::string& error) {
        UpdatePackageWriter writer(password);
        writer.Add("m1", std::move(content));
        return writer.Write(path, error);
    }

private:
    struct Member {
        std::string name;
        Bytes content;
        std::uint64_t zeroFilledSize = 0; ///< 0: the content is the member
    };
    std::string password_;
    std::vector<Member> members_;
};

/// The header fields of a controller or OBD-adapter firmware object; the defaults make a
/// controller image 7.5 for model 12, type 1, board 2, built 2015-03-12 10:20:30.
struct FirmwareObjectFields {
    std::string tag = "IlxWtryskFirmwareObraz";
    std::uint8_t major = 7;
    std::uint8_t minor = 5;
    std::uint8_t day = 12;
    std::uint8_t month = 3;
    int year = 2015;
    std::uint8_t hour = 10;
    std::uint8_t minute = 20;
    std::uint8_t second = 30;
    /// Offsets 41 to 43.
    std::uint8_t hardware[3] = {12, 1, 2};
    /// The image; its length is stored unless storedLength says otherwise.
    std::vector<std::uint8_t> image = std::vector<std::uint8_t>(544, 0x5A);
    long long storedLength = -1;
};

[[nodiscard]] std::vector<std::uint8_t> FirmwareObject(const FirmwareObjectFields& fields);

/// A recorder member: length byte, the 30-byte name field as given (zero-filled), format,
/// version byte, build, day, month, year high and low, hour, minute, second, body.
struct RecorderObjectFields {
    std::string nameField = "IlxRejestratorFirmwareObraz";
    std::uint8_t format = 0;
    std::uint8_t version = 42;
    std::uint8_t build = 18;
    std::uint8_t day = 1;
    std::uint8_t month = 6;
    std::uint8_t yearHigh = 0x07;
    std::uint8_t yearLow = 0xDD;
    std::uint8_t hour = 8;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
    std::vector<std::uint8_t> body = std::vector<std::uint8_t>(100, 0xA5);
};

[[nodiscard]] std::vector<std::uint8_t> RecorderObject(const RecorderObjectFields& fields);
