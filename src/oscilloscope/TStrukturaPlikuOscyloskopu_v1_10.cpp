/*
 * Reads the oldest record layout from a single field table: decoding, record length, reservation,
 * memory size and clearing all walk the same rows, so a field changed there changes everywhere.
 * Read takes the header first, because the records start right behind it.
 */
#include "TStrukturaPlikuOscyloskopu_v1_10.h"

#include "OscFieldTable.h"

#include <array>

namespace {

using T = TStrukturaPlikuOscyloskopu_v1_10;
using S = TOscStorage;
constexpr auto H = TOscWriteRule::HalfUp;

// Each row gives offset, width, storage, scale and target channel. A stored 35 in the engine speed
// row becomes 35 x 100 = 3500, and a stored 150 with scale 0.01 becomes 1.5.
constexpr std::array<TOscField<T>, 10> kFields = {{
    {{0, 1, S::UInt, 1, H}, &T::PracaNaGazie},
    {{1, 2, S::UInt, 100, H}, &T::RPM},
    {{3, 2, S::UInt, 0.01, H}, &T::CisnGazu},
    {{5, 2, S::UInt, 0.01, H}, &T::CisnMAP},
    {{7, 2, S::UInt, 0.01, H}, &T::Lambda1},
    {{9, 2, S::UInt, 0.01, H}, &T::Zasilanie},
    {{11, 2, S::UInt, 0.1, H}, &T::CzasBenz1},
    {{13, 4, S::UInt, 0.001, H}, &T::CzasGaz1},
    {{17, 1, S::Int8, 1, H}, &T::TempGazu},
    {{18, 1, S::Int8, 1, H}, &T::TempReduktora},
}};

} // namespace

TStrukturaPlikuOscyloskopu_v1_10::TStrukturaPlikuOscyloskopu_v1_10() {
    Magic = "K710Osc";
    osc::ReserveChannels<T>(*this, kFields, ReserveCount);
}

TStrukturaPlikuOscyloskopu_v1_10::~TStrukturaPlikuOscyloskopu_v1_10() = default;

std::span<const TOscField<T>> TStrukturaPlikuOscyloskopu_v1_10::OwnFields() {
    return kFields;
}

void TStrukturaPlikuOscyloskopu_v1_10::Read(TSerializacjaDanych& in) {
    ReadHeader(in);
    ReadAllSamples(in);
}

bool TStrukturaPlikuOscyloskopu_v1_10::SaveToFile(const std::string& /*fileName*/) {
    return false;
}

// The text takes a length byte and 10 characters and the number 2 bytes, which makes the 13-byte
// header. The text is read only to move the stream on.
void TStrukturaPlikuOscyloskopu_v1_10::ReadHeader(TSerializacjaDanych& in) {
    (void)in.ReadShortString(10);
    VersionInFile = osc::ReadUInt16(in);
}

bool TStrukturaPlikuOscyloskopu_v1_10::ReadSample(TSerializacjaDanych& in) {
    return osc::ReadFields<T>(*this, in, kFields);
}

std::size_t TStrukturaPlikuOscyloskopu_v1_10::GetRecordLength() const {
    // The end of the last field: offset 18 + 1 byte = 19.
    return osc::PartEnd<T>(kFields);
}

void TStrukturaPlikuOscyloskopu_v1_10::ReserveChannels(std::size_t count) {
    osc::ReserveChannels<T>(*this, kFields, count);
}

std::size_t TStrukturaPlikuOscyloskopu_v1_10::ChannelBytesPerSample() const {
    return osc::ChannelBytes<T>(kFields);
}

void TStrukturaPlikuOscyloskopu_v1_10::ClearChannels() {
    osc::ClearChannels<T>(*this, kFields);
}
