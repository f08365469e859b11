#pragma once

#include "OscFieldTable.h"
#include "TSerializacjaDanych.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

/// A recording: the layout of one version of the recording files and, at the same time, the
/// recording in memory. Each version is a class of its own; it holds one vector per recorded
/// channel (element k of every channel is sample k) and, in the writable versions, a
/// recording buffer that grows record by record into a complete file image.
class TStrukturaPlikuOscyloskopu {
public:
    TStrukturaPlikuOscyloskopu();
    TStrukturaPlikuOscyloskopu(const TStrukturaPlikuOscyloskopu&) = delete;
    TStrukturaPlikuOscyloskopu& operator=(const TStrukturaPlikuOscyloskopu&) = delete;
    virtual ~TStrukturaPlikuOscyloskopu();

    /// Reads a whole file image from a stream positioned at its first byte. Raises the
    /// stream's `Exception` when the header is cut short; a cut last record is left unread.
    virtual void Read(TSerializacjaDanych& in) = 0;
    /// Writes the recording to the file; false when this version is not written or the
    /// target is read-only. Raises `Exception` when the file cannot be written.
    [[nodiscard]] virtual bool SaveToFile(const std::string& fileName) = 0;
    virtual void BeginRecording();
    virtual void AppendSample();
    virtual void ResetBuffer() = 0;
    /// Reads one record, appending one value to every channel; false when the bytes left do
    /// not hold it.
    [[nodiscard]] virtual bool ReadSample(TSerializacjaDanych& in);

    /// Bytes of one sample record of this version (0 where the file has no records of its own).
    [[nodiscard]] virtual std::size_t GetRecordLength() const { return 0; }
    /// Room for count samples in every channel.
    virtual void ReserveChannels(std::size_t /*count*/) {}
    /// The memory one sample takes in the channels.
    [[nodiscard]] virtual std::size_t ChannelBytesPerSample() const { return 0; }
    /// Empties every channel.
    virtual void ClearChannels() {}

    /// Set by the first `BeginRecording` and never cleared.
    bool Started = false;
    /// The room every channel gets at construction. Small: the live recording keeps at most
    /// one sample in its channels, and a loaded file reserves by its own length.
    std::uint32_t ReserveCount = 1;
    /// The recording buffer of the writable versions: header, then records.
    TSerializacjaDanych Buffer;
    /// The version this class writes (0 where it writes none).
    double FormatVersion = 0.0;
    /// The magic text of the generation.
    std::string Magic;
    /// What the view shows for the recording: the file and its date.
    std::string Description;
    /// The version number found in the file read last.
    double VersionInFile = 0.0;
    /// Set before `Read` for a recording that is only shown: the records decoded in bulk leave
    /// each channel of values empty and keep its fields in the narrowest form that gives every
    /// value back as the file stores it (`osc::NarrowestColumnFormat`: a double field as
    /// signed bytes or floats while they hold its values exactly, an unsigned field in fewer
    /// bytes while its numbers fit), for `TakeStoredColumn`. Its doubles would be twice the
    /// file, and a long recording's first opening spends most of its time bringing in the
    /// memory its columns take. Byte channels are kept as ever.
    bool KeepStoredColumns = false;
    /// Threads that decode a long recording's records at once (0: as many as the machine has
    /// cores, up to a few). Every value comes out the same whatever their number.
    unsigned DecodeThreads = 0;

    /// The stored column of that channel of values, moved out of the layout; false when the
    /// channel's values are in the channel itself (or were taken before).
    [[nodiscard]] bool TakeStoredColumn(const std::vector<double>& channel, TOscStoredColumn& column);
    /// The samples the channel holds, in itself or in its stored column.
    [[nodiscard]] std::size_t ChannelLength(const std::vector<double>& channel) const;

protected:
    /// Reads whole records until fewer bytes than one record remain, after reserving room for
    /// them all: every channel ends with the same number of samples. Raises
    /// `TRecordingTooLarge`, having read none, when the memory the system has free cannot hold
    /// them and what the chart adds to show them. A version that binds its
    /// record's fields has the records decoded slice by slice straight into its channels (a
    /// long recording's on several threads, `DecodeThreads`, each channel exactly as one thread
    /// fills it); the others read them one by one with `ReadSample`.
    void ReadAllSamples(TSerializacjaDanych& in);
    /// Appends every field of one record, bound to this object's channels, in record order;
    /// nothing where the records are read one by one.
    virtual void BindRecordFields(std::vector<TOscBoundField>& /*fields*/) {}
    /// The records decoded in bulk gave the samples from index `first` to the end.
    virtual void OnSamplesDecoded(std::size_t /*first*/) {}

private:
    /// The channels of values kept as stored, with the channel each belongs to.
    std::vector<std::pair<const std::vector<double>*, TOscStoredColumn>> storedColumns_;
};
