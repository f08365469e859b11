/*
 * Extends the version 10 layout by one two-byte field and one header number. Most overrides run
 * the base part and then their own, since the base table knows nothing of the added channel.
 */
#include "TStrukturaPlikuOscyloskopu_v1_11.h"

#include "OscFieldTable.h"

#include <array>

namespace {

using T = TStrukturaPlikuOscyloskopu_v1_11;

constexpr std::array<TOscField<T>, 1> kFields = {{
    {{19, 2, TOscStorage::UInt, 0.01, TOscWriteRule::HalfUp}, &T::Lambda2},
}};

} // namespace

TStrukturaPlikuOscyloskopu_v1_11::TStrukturaPlikuOscyloskopu_v1_11() {
    osc::ReserveChannels<T>(*this, kFields, ReserveCount);
}

TStrukturaPlikuOscyloskopu_v1_11::~TStrukturaPlikuOscyloskopu_v1_11() = default;

std::span<const TOscField<T>> TStrukturaPlikuOscyloskopu_v1_11::OwnFields() {
    return kFields;
}

// The base header must come first; the extra two-byte number lies behind it and is read only so
// that the stream ends up at the first record, or at the maps in version 13.
void TStrukturaPlikuOscyloskopu_v1_11::ReadHeader(TSerializacjaDanych& in) {
    TStrukturaPlikuOscyloskopu_v1_10::ReadHeader(in);
    (void)osc::ReadUInt16(in);
}

bool TStrukturaPlikuOscyloskopu_v1_11::ReadSample(TSerializacjaDanych& in) {
    // The base fields precede this one in the stream. When they cannot be read, the second part is
    // not tried.
    return TStrukturaPlikuOscyloskopu_v1_10::ReadSample(in) && osc::ReadFields<T>(*this, in, kFields);
}

std::size_t TStrukturaPlikuOscyloskopu_v1_11::GetRecordLength() const {
    // Offsets count from the start of the whole record, so this table alone gives 19 + 2 = 21;
    // adding the base length would count 19 bytes twice.
    return osc::PartEnd<T>(kFields);
}

void TStrukturaPlikuOscyloskopu_v1_11::ReserveChannels(std::size_t count) {
    TStrukturaPlikuOscyloskopu_v1_10::ReserveChannels(count);
    osc::ReserveChannels<T>(*this, kFields, count);
}

std::size_t TStrukturaPlikuOscyloskopu_v1_11::ChannelBytesPerSample() const {
    return TStrukturaPlikuOscyloskopu_v1_10::ChannelBytesPerSample() + osc::ChannelBytes<T>(kFields);
}

void TStrukturaPlikuOscyloskopu_v1_11::ClearChannels() {
    TStrukturaPlikuOscyloskopu_v1_10::ClearChannels();
    osc::ClearChannels<T>(*this, kFields);
}
