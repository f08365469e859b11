#pragma once

#include "TOscV2Level.h"
#include "TStrukturaPlikuOscyloskopu_VarkOscV2_v11.h"

#include <span>

/// Second-generation recording, version 12: 183-byte records; adds the UVO II deviation-valid flag.
class TStrukturaPlikuOscyloskopu_VarkOscV2_v12
    : public TOscV2Level<TStrukturaPlikuOscyloskopu_VarkOscV2_v12, TStrukturaPlikuOscyloskopu_VarkOscV2_v11> {
public:
    TStrukturaPlikuOscyloskopu_VarkOscV2_v12();
    ~TStrukturaPlikuOscyloskopu_VarkOscV2_v12() override;

    /// The fields this version appends to the record, in record order.
    [[nodiscard]] static std::span<const TOscField<TStrukturaPlikuOscyloskopu_VarkOscV2_v12>> OwnFields();

    std::vector<std::uint8_t> UVO2_OdchylkaPoprawna;
};
