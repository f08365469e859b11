#pragma once

#include "TOscV2Level.h"
#include "TStrukturaPlikuOscyloskopu_VarkOscV2_v4.h"

#include <span>

/// Second-generation recording, version 5: 113-byte records; adds the OBD values of bank 1 and the
/// controller's fuel trims of bank 1.
class TStrukturaPlikuOscyloskopu_VarkOscV2_v5
    : public TOscV2Level<TStrukturaPlikuOscyloskopu_VarkOscV2_v5, TStrukturaPlikuOscyloskopu_VarkOscV2_v4> {
public:
    TStrukturaPlikuOscyloskopu_VarkOscV2_v5();
    ~TStrukturaPlikuOscyloskopu_VarkOscV2_v5() override;

    /// The fields this version appends to the record, in record order.
    [[nodiscard]] static std::span<const TOscField<TStrukturaPlikuOscyloskopu_VarkOscV2_v5>> OwnFields();

    std::vector<double> OBD_IloscBledow;
    std::vector<double> OBD_STFT_B1;
    std::vector<double> OBD_LTFT_B1;
    std::vector<double> OBD_Obroty;
    std::vector<double> STFT_B1;
    std::vector<double> LTFT_B1;
};
