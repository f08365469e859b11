#pragma once

#include "OscFieldTable.h"
#include "TStrukturaPlikuOscyloskopu.h"

#include <span>
#include <vector>

/// First-generation recording ("K710Osc"), version 10: a 13-byte header and 19-byte records
/// with one petrol and one gas injection time. Read only.
class TStrukturaPlikuOscyloskopu_v1_10 : public TStrukturaPlikuOscyloskopu {
public:
    TStrukturaPlikuOscyloskopu_v1_10();
    ~TStrukturaPlikuOscyloskopu_v1_10() override;

    /// The fields of the 19-byte record, in record order.
    [[nodiscard]] static std::span<const TOscField<TStrukturaPlikuOscyloskopu_v1_10>> OwnFields();

    void Read(TSerializacjaDanych& in) override;
    /// The first generation is never written: false, no file.
    [[nodiscard]] bool SaveToFile(const std::string& fileName) override;
    void ResetBuffer() override {}
    virtual void ReadHeader(TSerializacjaDanych& in);
    [[nodiscard]] bool ReadSample(TSerializacjaDanych& in) override;
    [[nodiscard]] std::size_t GetRecordLength() const override;
    void ReserveChannels(std::size_t count) override;
    [[nodiscard]] std::size_t ChannelBytesPerSample() const override;
    void ClearChannels() override;

    std::vector<double> PracaNaGazie;
    /// Engine speed: stored in hundreds up to version 14.
    std::vector<double> RPM;
    std::vector<double> CisnGazu;
    std::vector<double> CisnMAP;
    std::vector<double> Lambda1;
    std::vector<double> Zasilanie;
    std::vector<double> CzasBenz1;
    std::vector<double> CzasGaz1;
    std::vector<double> TempGazu;
    std::vector<double> TempReduktora;
};
