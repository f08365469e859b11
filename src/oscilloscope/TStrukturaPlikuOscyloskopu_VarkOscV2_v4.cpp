/*
 * Adds a one-byte load field at offset 64 and replaces the header's map tables with a byte form.
 * Read, SaveToFile and ResetBuffer of version 2 reach these header methods through virtual calls.
 */
#include "TStrukturaPlikuOscyloskopu_VarkOscV2_v4.h"

#include "OscMapTables.h"

#include <array>

namespace {

using T = TStrukturaPlikuOscyloskopu_VarkOscV2_v4;
using S = TOscStorage;
constexpr auto H = TOscWriteRule::HalfUp;

constexpr std::array<TOscField<T>, 1> kFields = {{
    {{64, 1, S::UInt, 1, H}, &T::Obciazenie},
}};

} // namespace

TStrukturaPlikuOscyloskopu_VarkOscV2_v4::TStrukturaPlikuOscyloskopu_VarkOscV2_v4() {
    FormatVersion = 4.0;
    osc::ReserveChannels<T>(*this, kFields, ReserveCount);
}

TStrukturaPlikuOscyloskopu_VarkOscV2_v4::~TStrukturaPlikuOscyloskopu_VarkOscV2_v4() = default;

std::span<const TOscField<T>> TStrukturaPlikuOscyloskopu_VarkOscV2_v4::OwnFields() {
    return kFields;
}

void TStrukturaPlikuOscyloskopu_VarkOscV2_v4::ReadHeader(TSerializacjaDanych& in) {
    ReadHeaderStart(in);
    osc::ReadByteMapTables(in, PetrolMapX, PetrolMapY, GasMapX, GasMapY);
}

// Always 15 + 2 * 256 = 527 bytes, so SaveToFile can rewrite it in place.
void TStrukturaPlikuOscyloskopu_VarkOscV2_v4::WriteHeader(TSerializacjaDanych& out) {
    WriteHeaderStart(out);
    osc::WriteByteMapTables(out, PetrolMapX, PetrolMapY, GasMapX, GasMapY);
}
