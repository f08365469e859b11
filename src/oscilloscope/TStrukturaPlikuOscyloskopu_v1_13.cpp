/*
 * Reads the maps directly behind the version 11 header; without that base call first, the header's
 * own bytes would be taken for map entries.
 */
#include "TStrukturaPlikuOscyloskopu_v1_13.h"

#include "OscMapTables.h"

TStrukturaPlikuOscyloskopu_v1_13::TStrukturaPlikuOscyloskopu_v1_13() = default;

TStrukturaPlikuOscyloskopu_v1_13::~TStrukturaPlikuOscyloskopu_v1_13() = default;

void TStrukturaPlikuOscyloskopu_v1_13::ReadHeader(TSerializacjaDanych& in) {
    TStrukturaPlikuOscyloskopu_v1_11::ReadHeader(in);
    osc::ReadDoubleMapTables(in, PetrolMapX, PetrolMapY, GasMapX, GasMapY);
}
