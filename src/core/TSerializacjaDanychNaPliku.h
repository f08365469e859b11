#pragma once

#include "TSerializacjaDanych.h"

class TRegularFile;

/// The stream working on a file in place, read-only and item by item, without loading
/// it: the recorder-file reader opens a file with `LoadFromFile`, reads it, and `Close`s
/// it before opening the next one. A new object has no file; until one is opened every
/// stream operation raises `Exception`.
class TSerializacjaDanychNaPliku : public TSerializacjaDanych {
public:
    TSerializacjaDanychNaPliku();
    ~TSerializacjaDanychNaPliku() override;

    /// Copies every byte of the stream, from its first byte, to a file, replacing it only
    /// once the new file is complete; the position is then at the end. False, writing
    /// nothing, when the target exists and is read-only; raises `Exception` (with the
    /// system's reason) when the file cannot be written.
    [[nodiscard]] bool SaveToFile(const std::string& path) override;
    /// Opens the file for reading as the stream, position 0. False when the file is
    /// missing, cannot be opened, is no regular file or is larger than the file size limit
    /// (`GetLoadRefusal` says which); the file held before is released only on success.
    [[nodiscard]] bool LoadFromFile(const std::string& path) override;
    /// As `LoadFromFile`, for a file already opened (and checked) by the caller: the stream
    /// reads its own duplicate of the descriptor, so the caller's file is never opened
    /// again by name. A file that is not open gives its refusal.
    [[nodiscard]] bool LoadFromOpenFile(const TRegularFile& file);
    /// Releases the file and leaves an empty stream in memory; no file is touched.
    void Clear() override;
    /// Releases the file; the stream has none afterwards.
    virtual void Close();

private:
    class FileStore;

    [[nodiscard]] std::int64_t Limit() const;
};
