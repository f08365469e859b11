#pragma once

#include "TOscV2Level.h"
#include "TStrukturaPlikuOscyloskopu_VarkOscV2_v12.h"

#include <span>

/// Second-generation recording, version 13: 184-byte records; adds the UVO II open-loop flag.
class TStrukturaPlikuOscyloskopu_VarkOscV2_v13
    : public TOscV2Level<TStrukturaPlikuOscyloskopu_VarkOscV2_v13, TStrukturaPlikuOscyloskopu_VarkOscV2_v12> {
public:
    TStrukturaPlikuOscyloskopu_VarkOscV2_v13();
    ~TStrukturaPlikuOscyloskopu_VarkOscV2_v13() override;

    /// The fields this version appends to the record, in record order.
    [[nodiscard]] static std::span<const TOscField<TStrukturaPlikuOscyloskopu_VarkOscV2_v13>> OwnFields();

    std::vector<std::uint8_t> UVO2_wTrybieOpenLoop;
};
