/*
 * Builds update packages for tests in two stages. FirmwareObject and RecorderObject lay out the
 * bytes of one member, and UpdatePackageWriter::Write packs the added members into a zip archive
 * through libzip. Write only registers a source for each member; the bytes are read, compressed
 * and encrypted when zip_close runs, so whatever a source points to has to live until then.
 * Ordinary members are read straight from members_, while zero-filled ones come from a
 * ZeroFilledSource that libzip drives by commands and finally frees.
 */
#include "UpdatePackageWriter.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// A libzip source that makes its bytes as they are read: the head, then zero bytes.
struct ZeroFilledSource {
    // A head longer than size is cut, because reading stops at size.
    std::vector<std::uint8_t> head;
    std::uint64_t size = 0;
    std::uint64_t offset = 0;
    // Holds the reason of the last failed command until libzip fetches it with ZIP_SOURCE_ERROR.
    zip_error_t error{};

    static zip_int64_t Call(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
        auto* self = static_cast<ZeroFilledSource*>(state);
        switch (command) {
        case ZIP_SOURCE_OPEN:
            // Each opening starts again at the first byte, so a source that is opened twice yields
            // the same data both times.
            self->offset = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            // Never more than what is left: with size 10 and offset 8, a request for 4096 bytes
            // gives 2, and the next one gives 0, which libzip takes as the end of the data.
            const std::uint64_t n = std::min<std::uint64_t>(length, self->size - self->offset);
            auto* out = static_cast<std::uint8_t*>(data);
            // Zeros first, then the part of the head that falls into this block. With a head of 3
            // bytes and reads of 4, the first read copies 3 bytes and leaves one zero; the second
            // starts at offset 4, past the head, and copies nothing.
            std::memset(out, 0, n);
            for (std::uint64_t i = self->offset; i < std::min<std::uint64_t>(self->head.size(), self->offset + n); ++i) {
                out[i - self->offset] = self->head[i];
            }
            self->offset += n;
            return static_cast<zip_int64_t>(n);
        }
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            // The macro yields null and fills in the error when the buffer is too small for a
            // zip_stat_t.
            zip_stat_t* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &self->error);
            if (stat == nullptr) {
                return -1;
            }
            zip_stat_init(stat);
            stat->size = self->size;
            // The traditional encryption checks the password against the time when no
            // checksum is known before the data.
            stat->mtime = 0x5F000000;
            // libzip believes only the fields flagged here; the checksum is left unflagged because
            // it is not known until the bytes have been made.
            stat->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&self->error, data, length);
        case ZIP_SOURCE_FREE:
            // Once zip_source_function has succeeded, this is the one place that deletes the
            // state.
            zip_error_fini(&self->error);
            delete self;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            // The list of commands is variadic and ends at -1. Seeking is not offered, so libzip
            // reads this source from front to back.
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                  ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }
};

} // namespace

bool UpdatePackageWriter::Write(const std::string& path, std::string& error) const {
    // zip_discard leaves an existing file alone, so the old package goes first; otherwise a failed
    // write could leave it there to be taken for the new one. A missing file is no error here.
    std::remove(path.c_str());
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive == nullptr) {
        error = "cannot create " + path;
        return false;
    }
    // The message belongs to the archive, so it is copied into error before zip_discard frees the
    // archive along with the sources it has taken over.
    const auto fail = [&] {
        error = zip_strerror(archive);
        zip_discard(archive);
        return false;
    };
    for (const Member& member : members_) {
        zip_source_t* source = nullptr;
        if (member.zeroFilledSize > 0) {
            // On the heap, since libzip reads it in zip_close, long after this pass of the loop
            // has ended.
            auto* state = new ZeroFilledSource{member.content, member.zeroFilledSize, 0, {}};
            zip_error_init(&state->error);
            source = zip_source_function(archive, &ZeroFilledSource::Call, state);
            // Without a source libzip has not taken the state over and will not send
            // ZIP_SOURCE_FREE, so it is released by hand.
            if (source == nullptr) {
                zip_error_fini(&state->error);
                delete state;
            }
        } else {
            // The last argument 0 means that libzip neither copies nor frees the bytes; they stay
            // in members_, which does not change during this const method.
            source = zip_source_buffer(archive, member.content.data(), member.content.size(), 0);
        }
        if (source == nullptr) {
            return fail();
        }
        // On success the archive owns the source; on failure it still belongs to the caller and
        // must be freed. Without the overwrite flag a name added twice is refused, and Write
        // returns false.
        const zip_int64_t index = zip_file_add(archive, member.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            return fail();
        }
        // Stored as they are, so a test can damage a member's data byte by byte; zero-filled
        // members are compressed as tightly as a packer would, so that huge members make a
        // small package.
        const zip_int32_t method = member.zeroFilledSize > 0 ? ZIP_CM_DEFLATE : ZIP_CM_STORE;
        const zip_uint32_t level = member.zeroFilledSize > 0 ? 9 : 0;
        if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), method, level) != 0) {
            return fail();
        }
        if (!password_.empty() && zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index),
                                                          ZIP_EM_TRAD_PKWARE, password_.c_str()) != 0) {
            return fail();
        }
    }
    // All the packing happens here, so errors in reading a source or writing the file show up only
    // now. A failed close leaves the archive open, which is why fail can still read its error and
    // discard it.
    if (zip_close(archive) != 0) {
        return fail();
    }
    return true;
}

// Layout by offset: 0 the tag length, 1 to 30 the tag, 31 zero, 32 and 33 the version, 34 to 40
// the build date and time, 41 to 43 the hardware, 44 zero, 45 to 48 the image length, and the
// image from 49.
std::vector<std::uint8_t> FirmwareObject(const FirmwareObjectFields& fields) {
    std::vector<std::uint8_t> bytes;
    bytes.push_back(static_cast<std::uint8_t>(fields.tag.size()));
    std::string tag = fields.tag;
    // Padding or cutting to 30 characters keeps every later offset fixed; the length byte was
    // taken from the tag before this.
    tag.resize(30, '\0');
    bytes.insert(bytes.end(), tag.begin(), tag.end());
    // Any value from 0 up is stored even when it contradicts the image, which lets a test make a
    // member that lies about its length.
    const auto length = static_cast<std::uint32_t>(fields.storedLength >= 0
                                                       ? static_cast<unsigned long long>(fields.storedLength)
                                                       : fields.image.size());
    // The year is stored high byte first, the length low byte first: 2015 becomes 07 DF, and 544
    // becomes 20 02 00 00.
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

// The body starts at offset 41 (1 + 30 + 10) and no length is stored for it, so it runs to the end
// of the member.
std::vector<std::uint8_t> RecorderObject(const RecorderObjectFields& fields) {
    // The braces make a vector of one byte holding the length; parentheses would make that many
    // zero bytes.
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
