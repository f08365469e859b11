/*
 * Reads, records and saves a file made of a header and fixed-length records, with one table of
 * fields driving the reading, writing, reserving and clearing of the channels. Live samples pass
 * from element 0 of the channels through a scratch record into Buffer, which is at every moment a
 * header with whole records behind it. BeginRecording has to come before the first AppendSample,
 * since it puts the header there. Header and sample methods are virtual, so later versions reuse
 * the same control flow with their own layout.
 */
#include "TStrukturaPlikuOscyloskopu_VarkOscV2_v2.h"

#include "Exception.h"
#include "OscFieldTable.h"
#include "OscMapTables.h"
#include "ProgramVersion.h"
#include "TScopeGuard.h"

#include <array>
#include <cmath>

namespace {

using T = TStrukturaPlikuOscyloskopu_VarkOscV2_v2;
using S = TOscStorage;
constexpr auto H = TOscWriteRule::HalfUp;

// Each row starts where the one before it ends: the eight 4-byte rows from offset 27 reach 59, and
// the last row, one byte at 63, closes the record at 64. A changed width would shift every later
// offset, including those of the later versions.
constexpr std::array<TOscField<T>, 26> kFields = {{
    {{0, 1, S::UInt, 1, H}, &T::PracaNaGazie}, {{1, 2, S::UInt, 1, H}, &T::RPM},
    {{3, 2, S::UInt, 0.01, H}, &T::CisnGazu},  {{5, 2, S::UInt, 0.01, H}, &T::CisnMAP},
    {{7, 2, S::UInt, 0.01, H}, &T::Lambda1},   {{9, 2, S::UInt, 0.01, H}, &T::Zasilanie},
    {{11, 2, S::UInt, 0.1, H}, &T::CzasBenz1}, {{13, 2, S::UInt, 0.1, H}, &T::CzasBenz2},
    {{15, 2, S::UInt, 0.1, H}, &T::CzasBenz3}, {{17, 2, S::UInt, 0.1, H}, &T::CzasBenz4},
    {{19, 2, S::UInt, 0.1, H}, &T::CzasBenz5}, {{21, 2, S::UInt, 0.1, H}, &T::CzasBenz6},
    {{23, 2, S::UInt, 0.1, H}, &T::CzasBenz7}, {{25, 2, S::UInt, 0.1, H}, &T::CzasBenz8},
    {{27, 4, S::UInt, 0.1, H}, &T::CzasGaz1},  {{31, 4, S::UInt, 0.1, H}, &T::CzasGaz2},
    {{35, 4, S::UInt, 0.1, H}, &T::CzasGaz3},  {{39, 4, S::UInt, 0.1, H}, &T::CzasGaz4},
    {{43, 4, S::UInt, 0.1, H}, &T::CzasGaz5},  {{47, 4, S::UInt, 0.1, H}, &T::CzasGaz6},
    {{51, 4, S::UInt, 0.1, H}, &T::CzasGaz7},  {{55, 4, S::UInt, 0.1, H}, &T::CzasGaz8},
    {{59, 1, S::Int8, 1, H}, &T::TempGazu},    {{60, 1, S::Int8, 1, H}, &T::TempReduktora},
    {{61, 2, S::UInt, 0.01, H}, &T::Lambda2},  {{63, 1, S::UInt, 1, H}, &T::PodgrzewanieWlaczone},
}};

} // namespace

// The maps get their full number of points here because WriteHeaderStart raises for incomplete
// ones; a new object can thus write a header of zero maps at once.
TStrukturaPlikuOscyloskopu_VarkOscV2_v2::TStrukturaPlikuOscyloskopu_VarkOscV2_v2()
    : PetrolMapX(osc::kMapPoints, 0.0), PetrolMapY(osc::kMapPoints, 0.0), GasMapX(osc::kMapPoints, 0.0),
      GasMapY(osc::kMapPoints, 0.0), programMajorVersion_(ZEMO_OSC_PROGRAM_MAJOR_VERSION) {
    Magic = "VarkOscV2";
    FormatVersion = 2.0;
    osc::ReserveChannels<T>(*this, kFields, ReserveCount);
}

TStrukturaPlikuOscyloskopu_VarkOscV2_v2::~TStrukturaPlikuOscyloskopu_VarkOscV2_v2() = default;

std::span<const TOscField<T>> TStrukturaPlikuOscyloskopu_VarkOscV2_v2::OwnFields() {
    return kFields;
}

// The header must be consumed first: it leaves the stream at the first record. ReadHeader is
// virtual, so a later version's map form is read here too.
void TStrukturaPlikuOscyloskopu_VarkOscV2_v2::Read(TSerializacjaDanych& in) {
    ReadHeader(in);
    ReadAllSamples(in);
}

bool TStrukturaPlikuOscyloskopu_VarkOscV2_v2::SaveToFile(const std::string& fileName) {
    // The header is written over the old one. Its length does not depend on the map values, so the
    // records behind it stay untouched.
    Buffer.SetPosition(0);
    {
        // Puts the position back to the end even when WriteHeader raises, and does so before the
        // buffer goes to the file.
        const TScopeGuard backToEnd(
            [this] { Buffer.SetPosition(static_cast<std::uint32_t>(Buffer.GetSize())); });
        WriteHeader(Buffer);
    }
    if (!Buffer.SaveToFile(fileName)) {
        return false;
    }
    // Reached only after a successful write; a false return or an exception leaves the records in
    // the buffer.
    ResetBuffer();
    return true;
}

void TStrukturaPlikuOscyloskopu_VarkOscV2_v2::BeginRecording() {
    if (Started) {
        return;
    }
    TStrukturaPlikuOscyloskopu::BeginRecording();
    ResetBuffer();
}

void TStrukturaPlikuOscyloskopu_VarkOscV2_v2::AppendSample() {
    bool written = false;
    try {
        // Drops whatever a failed earlier attempt left in the scratch record.
        record_.Clear();
        // The record is built apart from Buffer, so an exception halfway through the fields cannot
        // leave part of a record there.
        written = WriteSample(record_, 0);
        if (written) {
            Buffer.SetPosition(static_cast<std::uint32_t>(Buffer.GetSize()));
            Buffer.Append(record_);
        }
    } catch (...) {
        written = false;
    }
    if (!written) {
        // Channels filled unevenly would mix values of different samples in the next record;
        // emptying them all makes the next sample element 0 everywhere again.
        ClearChannels();
    }
}

void TStrukturaPlikuOscyloskopu_VarkOscV2_v2::ResetBuffer() {
    // The header is complete before it replaces the buffer: a failed write leaves no torso.
    TSerializacjaDanych header;
    WriteHeader(header);
    Buffer.Clear();
    Buffer.Append(header);
}

void TStrukturaPlikuOscyloskopu_VarkOscV2_v2::ReadHeader(TSerializacjaDanych& in) {
    ReadHeaderStart(in);
    osc::ReadDoubleMapTables(in, PetrolMapX, PetrolMapY, GasMapX, GasMapY);
}

void TStrukturaPlikuOscyloskopu_VarkOscV2_v2::WriteHeader(TSerializacjaDanych& out) {
    WriteHeaderStart(out);
    osc::WriteDoubleMapTables(out, PetrolMapX, PetrolMapY, GasMapX, GasMapY);
}

// Consumes 15 bytes: the magic as a length byte and 10 characters, then two 16-bit numbers. The
// magic is passed over without being compared.
void TStrukturaPlikuOscyloskopu_VarkOscV2_v2::ReadHeaderStart(TSerializacjaDanych& in) {
    (void)in.ReadShortString(10);
    VersionInFile = osc::ReadUInt16(in);
    WriterMajorVersion = osc::ReadUInt16(in);
}

void TStrukturaPlikuOscyloskopu_VarkOscV2_v2::WriteHeaderStart(TSerializacjaDanych& out) {
    out.WriteShortString(Magic, 10);
    osc::WriteUInt16(out, static_cast<std::uint16_t>(std::trunc(FormatVersion)));
    osc::WriteUInt16(out, programMajorVersion_);
    // Checked before either form of the map tables is written, since each WriteHeader calls this
    // method first.
    if (!osc::MapsComplete(PetrolMapX, PetrolMapY, GasMapX, GasMapY)) {
        throw Exception("error! TStrukturaPlikuOscyloskopu_VarkOscV2_v2");
    }
}

bool TStrukturaPlikuOscyloskopu_VarkOscV2_v2::ReadSample(TSerializacjaDanych& in) {
    return osc::ReadFields<T>(*this, in, kFields);
}

bool TStrukturaPlikuOscyloskopu_VarkOscV2_v2::WriteSample(TSerializacjaDanych& out, std::uint32_t index) {
    // The first channel alone decides whether there is a sample at this index; a gap in a later
    // channel surfaces as an exception, which AppendSample turns into a dropped sample.
    if (index >= PracaNaGazie.size()) {
        return false;
    }
    osc::WriteFields<T>(*this, out, index, kFields);
    return true;
}

// The end of the last row, 63 + 1 = 64.
std::size_t TStrukturaPlikuOscyloskopu_VarkOscV2_v2::GetRecordLength() const {
    return osc::PartEnd<T>(kFields);
}

void TStrukturaPlikuOscyloskopu_VarkOscV2_v2::BindRecordFields(std::vector<TOscBoundField>& fields) {
    osc::BindFields<T>(*this, kFields, fields);
}

void TStrukturaPlikuOscyloskopu_VarkOscV2_v2::ReserveChannels(std::size_t count) {
    osc::ReserveChannels<T>(*this, kFields, count);
}

// Far more than the record takes in the file: 26 channels of doubles need 208 bytes for each
// 64-byte record.
std::size_t TStrukturaPlikuOscyloskopu_VarkOscV2_v2::ChannelBytesPerSample() const {
    return osc::ChannelBytes<T>(kFields);
}

void TStrukturaPlikuOscyloskopu_VarkOscV2_v2::ClearChannels() {
    osc::ClearChannels<T>(*this, kFields);
}
