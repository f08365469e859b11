#pragma once

#include "TStrukturaPlikuOscyloskopu_v1_14.h"

/// First-generation recording, version 15: 22-byte records with the engine speed stored
/// directly (not in hundreds) and the heating flag at the end.
class TStrukturaPlikuOscyloskopu_v1_15 : public TStrukturaPlikuOscyloskopu_v1_14 {
public:
    TStrukturaPlikuOscyloskopu_v1_15();
    ~TStrukturaPlikuOscyloskopu_v1_15() override;

    [[nodiscard]] bool ReadSample(TSerializacjaDanych& in) override;
    [[nodiscard]] std::size_t GetRecordLength() const override;
    void ReserveChannels(std::size_t count) override;
    [[nodiscard]] std::size_t ChannelBytesPerSample() const override;
    void ClearChannels() override;

    std::vector<double> PodgrzewanieWlaczone;
};
