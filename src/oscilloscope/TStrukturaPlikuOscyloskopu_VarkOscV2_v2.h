#pragma once

#include "OscFieldTable.h"
#include "TStrukturaPlikuOscyloskopu.h"

#include <cstdint>
#include <span>
#include <vector>

/// Second-generation recording ("VarkOscV2"), version 2, and the root of versions 4 to 14: a
/// 4111-byte header (magic, version, the writing program's major version, the petrol and gas
/// maps as two tables of 256 doubles) and 64-byte records. Each later version appends its own
/// fields to the record; a record is always written and read from version 2's fields up.
///
/// Recording: `BeginRecording` puts the header into `Buffer`; per sample the caller appends
/// one value to every channel and calls `AppendSample`, which writes them as one record and
/// empties the channels; `SaveToFile` writes the buffer and starts it afresh.
class TStrukturaPlikuOscyloskopu_VarkOscV2_v2 : public TStrukturaPlikuOscyloskopu {
public:
    TStrukturaPlikuOscyloskopu_VarkOscV2_v2();
    ~TStrukturaPlikuOscyloskopu_VarkOscV2_v2() override;

    /// The fields of version 2's 64 bytes, in record order.
    [[nodiscard]] static std::span<const TOscField<TStrukturaPlikuOscyloskopu_VarkOscV2_v2>> OwnFields();

    void Read(TSerializacjaDanych& in) override;
    /// Rewrites the header in place (current maps and versions) and writes the buffer. True:
    /// the buffer then holds the header alone. False (the target is read-only): the recording
    /// goes on behind its last record. Raises `Exception` when the file cannot be written; the
    /// recording stays then too.
    [[nodiscard]] bool SaveToFile(const std::string& fileName) override;
    /// The first call puts the header alone into the buffer; later calls do nothing.
    void BeginRecording() override;
    /// Writes element 0 of every channel as one record behind the buffer's last record. When
    /// that fails (a channel without a value), nothing of the record stays in the buffer, the
    /// earlier records do, and every channel is emptied. Never raises.
    void AppendSample() override;
    /// The buffer holds the header alone.
    void ResetBuffer() override;
    virtual void ReadHeader(TSerializacjaDanych& in);
    /// Raises `Exception` "error! TStrukturaPlikuOscyloskopu_VarkOscV2_v2" when a map vector
    /// does not hold 256 points, after the first 15 bytes were written.
    virtual void WriteHeader(TSerializacjaDanych& out);
    [[nodiscard]] bool ReadSample(TSerializacjaDanych& in) override;
    /// False, writing nothing, when `PracaNaGazie` has no element at index; otherwise writes
    /// the record and empties the channels. A later channel without the element raises
    /// std::out_of_range("vector").
    [[nodiscard]] virtual bool WriteSample(TSerializacjaDanych& out, std::uint32_t index);
    [[nodiscard]] std::size_t GetRecordLength() const override;
    void ReserveChannels(std::size_t count) override;
    [[nodiscard]] std::size_t ChannelBytesPerSample() const override;
    void ClearChannels() override;

    /// The major version written as the writer's: this program's unless set otherwise.
    void SetProgramMajorVersion(std::uint16_t major) { programMajorVersion_ = major; }
    [[nodiscard]] std::uint16_t GetProgramMajorVersion() const { return programMajorVersion_; }

    /// The header's second number as last read.
    double WriterMajorVersion = 0.0;
    std::vector<double> PetrolMapX;
    std::vector<double> PetrolMapY;
    std::vector<double> GasMapX;
    std::vector<double> GasMapY;

    std::vector<double> PracaNaGazie;
    std::vector<double> RPM;
    std::vector<double> CisnGazu;
    std::vector<double> CisnMAP;
    std::vector<double> Lambda1;
    std::vector<double> Zasilanie;
    std::vector<double> CzasBenz1;
    std::vector<double> CzasBenz2;
    std::vector<double> CzasBenz3;
    std::vector<double> CzasBenz4;
    std::vector<double> CzasBenz5;
    std::vector<double> CzasBenz6;
    std::vector<double> CzasBenz7;
    std::vector<double> CzasBenz8;
    std::vector<double> CzasGaz1;
    std::vector<double> CzasGaz2;
    std::vector<double> CzasGaz3;
    std::vector<double> CzasGaz4;
    std::vector<double> CzasGaz5;
    std::vector<double> CzasGaz6;
    std::vector<double> CzasGaz7;
    std::vector<double> CzasGaz8;
    std::vector<double> TempGazu;
    std::vector<double> TempReduktora;
    std::vector<double> Lambda2;
    std::vector<double> PodgrzewanieWlaczone;

protected:
    void BindRecordFields(std::vector<TOscBoundField>& fields) override;
    /// Magic, version and major version, shared by every version's header.
    void ReadHeaderStart(TSerializacjaDanych& in);
    /// Magic, version and major version, then the check that the maps are complete.
    void WriteHeaderStart(TSerializacjaDanych& out);

private:
    std::uint16_t programMajorVersion_;
    /// One record is built here before it joins the buffer.
    TSerializacjaDanych record_;
};
