#pragma once

#include "TStrukturaPlikuOscyloskopu_v1_11.h"

/// First-generation recording, version 13 (also the base of 14 and 15): the header carries the
/// petrol and gas maps as two tables of 256 doubles, entry i the map's y at x = i x 0.1.
class TStrukturaPlikuOscyloskopu_v1_13 : public TStrukturaPlikuOscyloskopu_v1_11 {
public:
    TStrukturaPlikuOscyloskopu_v1_13();
    ~TStrukturaPlikuOscyloskopu_v1_13() override;

    void ReadHeader(TSerializacjaDanych& in) override;

    /// The maps as points, 256 each once the header is read; x 0.0 where a slot holds no point.
    std::vector<double> PetrolMapX;
    std::vector<double> PetrolMapY;
    std::vector<double> GasMapX;
    std::vector<double> GasMapY;
};
