#include "UpdatePackageWriter.h"

#include <zip.h>

#include <cstdio>
#include <memory>

bool UpdatePackageWriter::Write(const std::string& path, std::string& error) const {
    std::remove(path.c_str());
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive == nullptr) {
        error = "cannot create " + path;
        return false;
    }
    const auto fail = [&] {
        error = zip_strerror(archive);
        zip_discard(archive);
        return false;
    };
    for (const auto& [name, content] : members_) {
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        if (source == nullptr) {
            return fail();
        }
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            return fail();
        }
        // Stored as they are, so a test can damage a member's data byte by byte.
        if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) != 0) {
            return fail();
        }
        if (!password_.empty() && zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index),
                                                          ZIP_EM_TRAD_PKWARE, password_.c_str()) != 0) {
            return fail();
        }
    }
    if (zip_close(archive) != 0) {
        return fail();
    }
    return true;
}

std::vector<std::uint8_t> FirmwareObject(const FirmwareObjectFields& fields) {
    std::vector<std::uint8_t> bytes;
    bytes.push_back(static_cast<std::uint8_t>(fields.tag.size()));
    std::string tag = fields.tag;
    tag.resize(30, '\0');
    bytes.insert(bytes.end(), tag.begin(), tag.end());
    const auto length = static_cast<std::uint32_t>(fields.storedLength >= 0
                                                       ? static_cast<unsigned long long>(fields.storedLength)
                                                       : fields.image.size());
    const std::uint8_t header[] = {0,
                                   fields.major,
                                   fields.minor,
                                   fields.day,
                                   fields.month,
                                   static_cast<std::uint8_t>(fields.year >> 8),
                                   static_cast<std::uint8_t>(fields.year & 0xFF),
                                   fields.hour,
                                   fields.minute,
                                   fields.second,
                                   fields.hardware[0],
                                   fields.hardware[1],
                                   fields.hardware[2],
                                   0,
                                   static_cast<std::uint8_t>(length),
                                   static_cast<std::uint8_t>(length >> 8),
                                   static_cast<std::uint8_t>(length >> 16),
                                   static_cast<std::uint8_t>(length >> 24)};
    bytes.insert(bytes.end(), std::begin(header), std::end(header));
    bytes.insert(bytes.end(), fields.image.begin(), fields.image.end());
    return bytes;
}

std::vector<std::uint8_t> RecorderObject(const RecorderObjectFields& fields) {
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(fields.nameField.size())};
    std::string name = fields.nameField;
    name.resize(30, '\0');
    bytes.insert(bytes.end(), name.begin(), name.end());
    const std::uint8_t header[] = {fields.format, fields.version,  fields.build,   fields.day,
                                   fields.month,  fields.yearHigh, fields.yearLow, fields.hour,
                                   fields.minute, fields.second};
    bytes.insert(bytes.end(), std::begin(header), std::end(header));
    bytes.insert(bytes.end(), fields.body.begin(), fields.body.end());
    return bytes;
}
