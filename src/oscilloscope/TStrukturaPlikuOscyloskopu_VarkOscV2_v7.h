#pragma once

#include "TOscV2Level.h"
#include "TStrukturaPlikuOscyloskopu_VarkOscV2_v6.h"

#include <span>

/// Second-generation recording, version 7: 147-byte records; adds the closed-loop state read over OBD, stored
/// truncated toward zero.
class TStrukturaPlikuOscyloskopu_VarkOscV2_v7
    : public TOscV2Level<TStrukturaPlikuOscyloskopu_VarkOscV2_v7, TStrukturaPlikuOscyloskopu_VarkOscV2_v6> {
public:
    TStrukturaPlikuOscyloskopu_VarkOscV2_v7();
    ~TStrukturaPlikuOscyloskopu_VarkOscV2_v7() override;

    /// The fields this version appends to the record, in record order.
    [[nodiscard]] static std::span<const TOscField<TStrukturaPlikuOscyloskopu_VarkOscV2_v7>> OwnFields();

    std::vector<double> OBD_PetlaZamknieta;
};
