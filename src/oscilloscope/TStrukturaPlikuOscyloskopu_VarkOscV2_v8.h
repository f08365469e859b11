#pragma once

#include "TOscV2Level.h"
#include "TStrukturaPlikuOscyloskopu_VarkOscV2_v7.h"

#include <span>

/// Second-generation recording, version 8: 163-byte records; adds the resulting OBD corrections of both
/// banks.
class TStrukturaPlikuOscyloskopu_VarkOscV2_v8
    : public TOscV2Level<TStrukturaPlikuOscyloskopu_VarkOscV2_v8, TStrukturaPlikuOscyloskopu_VarkOscV2_v7> {
public:
    TStrukturaPlikuOscyloskopu_VarkOscV2_v8();
    ~TStrukturaPlikuOscyloskopu_VarkOscV2_v8() override;

    /// The fields this version appends to the record, in record order.
    [[nodiscard]] static std::span<const TOscField<TStrukturaPlikuOscyloskopu_VarkOscV2_v8>> OwnFields();

    std::vector<double> OBD_KorekcjaWypadkowa_B1;
    std::vector<double> OBD_KorekcjaWypadkowa_B2;
};
