#pragma once

#include "TOscV2Level.h"
#include "TStrukturaPlikuOscyloskopu_VarkOscV2_v13.h"

#include <span>

/// Second-generation recording, version 14: 185-byte records; adds the UVO II wait for a warm engine; the
/// version the live recording writes.
class TStrukturaPlikuOscyloskopu_VarkOscV2_v14
    : public TOscV2Level<TStrukturaPlikuOscyloskopu_VarkOscV2_v14, TStrukturaPlikuOscyloskopu_VarkOscV2_v13> {
public:
    TStrukturaPlikuOscyloskopu_VarkOscV2_v14();
    ~TStrukturaPlikuOscyloskopu_VarkOscV2_v14() override;

    /// The fields this version appends to the record, in record order.
    [[nodiscard]] static std::span<const TOscField<TStrukturaPlikuOscyloskopu_VarkOscV2_v14>> OwnFields();

    std::vector<std::uint8_t> UVO2_OczekiwanieNaRozgrzanieSilnika;
};
