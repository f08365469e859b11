#pragma once

#include "TOscV2Level.h"
#include "TStrukturaPlikuOscyloskopu_VarkOscV2_v9.h"

#include <span>

/// Second-generation recording, version 10: 181-byte records; adds the UVO II deviation.
class TStrukturaPlikuOscyloskopu_VarkOscV2_v10
    : public TOscV2Level<TStrukturaPlikuOscyloskopu_VarkOscV2_v10, TStrukturaPlikuOscyloskopu_VarkOscV2_v9> {
public:
    TStrukturaPlikuOscyloskopu_VarkOscV2_v10();
    ~TStrukturaPlikuOscyloskopu_VarkOscV2_v10() override;

    /// The fields this version appends to the record, in record order.
    [[nodiscard]] static std::span<const TOscField<TStrukturaPlikuOscyloskopu_VarkOscV2_v10>> OwnFields();

    std::vector<double> UVO2_Odchylka;
};
