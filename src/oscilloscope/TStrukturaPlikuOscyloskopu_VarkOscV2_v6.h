#pragma once

#include "TOscV2Level.h"
#include "TStrukturaPlikuOscyloskopu_VarkOscV2_v5.h"

#include <span>

/// Second-generation recording, version 6: 146-byte records; adds the OBD activity byte and the trims of bank
/// 2; remembers whether any record had OBD activity 1.
class TStrukturaPlikuOscyloskopu_VarkOscV2_v6
    : public TOscV2Level<TStrukturaPlikuOscyloskopu_VarkOscV2_v6, TStrukturaPlikuOscyloskopu_VarkOscV2_v5> {
public:
    TStrukturaPlikuOscyloskopu_VarkOscV2_v6();
    ~TStrukturaPlikuOscyloskopu_VarkOscV2_v6() override;

    /// The fields this version appends to the record, in record order.
    [[nodiscard]] static std::span<const TOscField<TStrukturaPlikuOscyloskopu_VarkOscV2_v6>> OwnFields();
    [[nodiscard]] bool ReadSample(TSerializacjaDanych& in) override;
    /// Whether any record read had OBD activity 1.
    [[nodiscard]] bool IsActivityFlagSeen() const { return activityFlagSeen_; }

    std::vector<std::uint8_t> OBD_Aktywnosc;
    std::vector<double> OBD_STFT_B2;
    std::vector<double> OBD_LTFT_B2;
    std::vector<double> STFT_B2;
    std::vector<double> LTFT_B2;

protected:
    void OnSamplesDecoded(std::size_t first) override;

private:
    bool activityFlagSeen_ = false;
};
