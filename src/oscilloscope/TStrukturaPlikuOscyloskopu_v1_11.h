#pragma once

#include "TStrukturaPlikuOscyloskopu_v1_10.h"

/// First-generation recording, version 11 (also the base of 13 and 14): a second number in the
/// header and the second lambda sensor behind the 19 bytes of version 10.
class TStrukturaPlikuOscyloskopu_v1_11 : public TStrukturaPlikuOscyloskopu_v1_10 {
public:
    TStrukturaPlikuOscyloskopu_v1_11();
    ~TStrukturaPlikuOscyloskopu_v1_11() override;

    /// The field version 11 appends to version 10's record.
    [[nodiscard]] static std::span<const TOscField<TStrukturaPlikuOscyloskopu_v1_11>> OwnFields();

    void ReadHeader(TSerializacjaDanych& in) override;
    [[nodiscard]] bool ReadSample(TSerializacjaDanych& in) override;
    [[nodiscard]] std::size_t GetRecordLength() const override;
    void ReserveChannels(std::size_t count) override;
    [[nodiscard]] std::size_t ChannelBytesPerSample() const override;
    void ClearChannels() override;

    std::vector<double> Lambda2;
};
