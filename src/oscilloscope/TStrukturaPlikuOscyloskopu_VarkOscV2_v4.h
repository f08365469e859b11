#pragma once

#include "TOscV2Level.h"
#include "TStrukturaPlikuOscyloskopu_VarkOscV2_v2.h"

#include <span>

/// Second-generation recording, version 4: 65-byte records; adds the engine load; also the header form of
/// versions 4 to 14, whose maps are two tables of 256 bytes (entry s the x, in tenths, of the point at y =
/// s): 527 bytes in all.
class TStrukturaPlikuOscyloskopu_VarkOscV2_v4
    : public TOscV2Level<TStrukturaPlikuOscyloskopu_VarkOscV2_v4, TStrukturaPlikuOscyloskopu_VarkOscV2_v2> {
public:
    TStrukturaPlikuOscyloskopu_VarkOscV2_v4();
    ~TStrukturaPlikuOscyloskopu_VarkOscV2_v4() override;

    /// The fields this version appends to the record, in record order.
    [[nodiscard]] static std::span<const TOscField<TStrukturaPlikuOscyloskopu_VarkOscV2_v4>> OwnFields();
    void ReadHeader(TSerializacjaDanych& in) override;
    void WriteHeader(TSerializacjaDanych& out) override;

    std::vector<double> Obciazenie;
};
