#pragma once

#include "TOscV2Level.h"
#include "TStrukturaPlikuOscyloskopu_VarkOscV2_v8.h"

#include <span>

/// Second-generation recording, version 9: 173-byte records; adds the 3D-map adaptation switch, the UVO II
/// short-term trim and the pressure release.
class TStrukturaPlikuOscyloskopu_VarkOscV2_v9
    : public TOscV2Level<TStrukturaPlikuOscyloskopu_VarkOscV2_v9, TStrukturaPlikuOscyloskopu_VarkOscV2_v8> {
public:
    TStrukturaPlikuOscyloskopu_VarkOscV2_v9();
    ~TStrukturaPlikuOscyloskopu_VarkOscV2_v9() override;

    /// The fields this version appends to the record, in record order.
    [[nodiscard]] static std::span<const TOscField<TStrukturaPlikuOscyloskopu_VarkOscV2_v9>> OwnFields();

    std::vector<std::uint8_t> Par_Mapa_Adaptacja3dWlaczona;
    std::vector<double> UVO2_STFT;
    std::vector<std::uint8_t> OproznianieWlaczone;
};
