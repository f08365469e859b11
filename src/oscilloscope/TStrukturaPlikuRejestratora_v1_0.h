#pragma once

#include "Bytes.h"
#include "TRecorderFileServices.h"
#include "TSerializacjaDanychNaPliku.h"
#include "TStrukturaPlikuOscyloskopu.h"
#include "TVersionIdentityRecord.h"

#include <cstdint>
#include <memory>
#include <string>

class TVark_v2;

/// A recorder file of version 1.0: a 41-byte header naming the controller, then the
/// controller's live-data answers, each exactly as it came over the link. The records are not
/// turned into channels: the layout builds a model of the recorded controller (on no port)
/// and decodes one record into it on demand, so that its live parameters hold that moment.
///
/// The file stays open, read-only, while the layout is read; records are read by seeking.
class TStrukturaPlikuRejestratora_v1_0 : public TStrukturaPlikuOscyloskopu {
public:
    /// Offset of the controller identification block, and its length.
    static constexpr std::uint32_t kIdentificationOffset = 25;
    static constexpr std::uint32_t kIdentificationLength = 16;
    /// The smallest record that holds a header of four bytes and a sum.
    static constexpr std::size_t kSmallestRecord = 5;

    explicit TStrukturaPlikuRejestratora_v1_0(TRecorderFileServices services);
    ~TStrukturaPlikuRejestratora_v1_0() override;

    /// Not used for recorder files: raises `Exception`.
    void Read(TSerializacjaDanych& in) override;
    /// Recorder files are not written as recordings: false.
    [[nodiscard]] bool SaveToFile(const std::string& fileName) override;
    /// Not used for recorder files: raises `Exception`.
    void ResetBuffer() override;

    /// Reads the header from offset 19 of the open file and builds the model. When the
    /// controller is not identified, no model can be built for it, or the first record is
    /// shorter than a frame, the warning "581" has been shown and `GetReadError` is true.
    /// A file cut inside the header raises the stream's `Exception`.
    virtual void ReadHeader(std::shared_ptr<TSerializacjaDanychNaPliku> stream);
    /// Whole records in the file, all of the size the first record gives.
    [[nodiscard]] virtual std::uint32_t GetRecordCount() const;
    /// The model of the recorded controller, shared with the caller.
    [[nodiscard]] virtual std::shared_ptr<TVark_v2> GetModel() const { return Model; }
    /// Decodes record index (from 0) into the model and runs one processing step of it; false,
    /// leaving the model as it was, for an index outside the file or a file no longer open.
    /// Records are decoded without checking their sum.
    [[nodiscard]] virtual bool ReadRecord(std::uint32_t index);
    /// The bytes of `count` records from record `first` on, one after another, into `out`,
    /// without decoding them; false, `out` left empty, when they are not all in the file or it
    /// can no longer be read.
    [[nodiscard]] bool ReadRecordBytes(std::uint32_t first, std::uint32_t count, TBytes& out);
    /// Another model of the recorded controller, as `Model` was when the header was read and
    /// before any record: one that decodes records without disturbing the shown one. None
    /// when the layout has no model.
    [[nodiscard]] std::shared_ptr<TVark_v2> CreateDecodingModel() const;
    /// A byte-for-byte copy of the open file; false, writing nothing, when the target is
    /// read-only. Raises `Exception` when it cannot be written.
    [[nodiscard]] virtual bool SaveCopyToFile(const std::string& fileName);
    [[nodiscard]] virtual bool GetReadError() const { return ReadError; }
    /// The words of "580" and the file name without its folder, then, once the header named
    /// the controller, its variant and the words of "1010_4" with the firmware version: in
    /// the language of now.
    [[nodiscard]] std::string Describe() const;

    /// Record size in bytes (0 when the file has no record).
    [[nodiscard]] std::size_t GetRecordSize() const { return RecordBuffer.size(); }

    std::shared_ptr<TSerializacjaDanychNaPliku> Stream;
    std::shared_ptr<TVark_v2> Model;
    TBytes IdentificationBytes;
    /// The record read last; its length is the record size.
    TBytes RecordBuffer;
    /// File offset of the first record; 0 when nothing follows the identification block.
    std::uint32_t HeaderSize = 0;
    bool ReadError = false;
    /// The file name as given to the reader, with its folder.
    std::string FileName;

private:
    /// The identified controller's model; none when it cannot be identified or built.
    [[nodiscard]] std::shared_ptr<TVark_v2> BuildModel(const TBytes& block, std::string& version);
    /// A model of the identified controller with the adaptation signals switched on.
    [[nodiscard]] std::shared_ptr<TVark_v2> MakeModel() const;
    void Refuse();

    TRecorderFileServices services_;
    TVersionIdentityRecord identity_;
    std::int64_t fileSize_ = 0;
    /// The recorded controller's variant name and firmware version, once the header was read.
    bool controllerNamed_ = false;
    std::string variant_;
    std::string version_;
};
