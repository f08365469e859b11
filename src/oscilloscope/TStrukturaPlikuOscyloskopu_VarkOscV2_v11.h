#pragma once

#include "TOscV2Level.h"
#include "TStrukturaPlikuOscyloskopu_VarkOscV2_v10.h"

#include <span>

/// Second-generation recording, version 11: 182-byte records; adds the UVO II forced petrol running.
class TStrukturaPlikuOscyloskopu_VarkOscV2_v11
    : public TOscV2Level<TStrukturaPlikuOscyloskopu_VarkOscV2_v11, TStrukturaPlikuOscyloskopu_VarkOscV2_v10> {
public:
    TStrukturaPlikuOscyloskopu_VarkOscV2_v11();
    ~TStrukturaPlikuOscyloskopu_VarkOscV2_v11() override;

    /// The fields this version appends to the record, in record order.
    [[nodiscard]] static std::span<const TOscField<TStrukturaPlikuOscyloskopu_VarkOscV2_v11>> OwnFields();

    std::vector<std::uint8_t> UVO2_WymuszonaPracaNaBenzynie;
};
