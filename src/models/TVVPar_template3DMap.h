#pragma once

#include "TVirtualVark2DParam.h"
#include "TVirtualVarkEvent.h"

#include <cstdint>
#include <string>
#include <vector>

/// A table that the controller learns and keeps by itself: one byte per cell over columns x
/// rows, cell i = row x columns + column, each cell with a marked bit that says whether the
/// controller holds a learned value for it.
///
/// The controller image is 29 mark bytes (the bit of cell k is bit k mod 8 of byte k div 8)
/// followed by one raw byte per cell. It arrives whole (a map read, a settings file) through
/// `SetByte`, or a chunk of cells at a time from the live block (`SetChunkIndex`,
/// `SetStatusA`/`SetStatusB`, `SetChunkByte`, `SetChunkMark`); either is turned into cell
/// values by the next `DecodeBytes`. The parameter never encodes values back: the image goes
/// back to the controller exactly as it was taken in.
///
/// The base's X and Y series hold the column and row coordinate of every cell.
class TVVPar_template3DMap : public TVirtualVark2DParam {
public:
    /// Mark bytes at the head of the image, and the cells their bits can mark.
    static constexpr unsigned kMarkBytes = 29;
    static constexpr unsigned kMaxCells = kMarkBytes * 8;
    /// Chunk-0 passes counted at most.
    static constexpr int kMaxChunkZeroCount = 1000;
    /// Chunk indices after which the status flags must both have been reported.
    static constexpr int kFramesBeforeCollectedCheck = 5;

    /// Raises `Exception`, naming the map, for no rows, a chunk size of 0, or more cells than
    /// the mark bytes can mark.
    TVVPar_template3DMap(unsigned chunkSize, unsigned columns, int rows, const std::string& mapName = {});
    ~TVVPar_template3DMap() override;

    /// Ignored: the coordinates follow the axis settings.
    void SetX(unsigned index, double value) override;
    void SetY(unsigned index, double value) override;
    /// The base's cycle; the new-values flag starts cleared.
    void BeginCycle() override;
    [[nodiscard]] std::string GetClassName() const override;
    /// A whole image that arrived (the decode mark) is converted into every cell, dropping a
    /// chunk taken in before it; otherwise a pending chunk is copied into the image and
    /// converted into its cells. Either announces the map.
    void DecodeBytes() override;
    /// Only lowers the re-encode mark: no value is ever encoded into the image.
    void EncodeValues() override;

    [[nodiscard]] virtual double GetCellValue(unsigned index) const;
    /// Raises std::out_of_range for a column or row outside the map.
    [[nodiscard]] virtual double GetCellValueAt(unsigned column, unsigned row) const;
    /// Every cell 0.0 and unmarked; the image, the status flags and the counters stay.
    virtual void ClearCells();
    /// The next decode converts the whole image again, as if it had just arrived.
    void MarkImageChanged() { SetBytesChanged(true); }
    [[nodiscard]] virtual bool GetStatusA() const { return statusA_; }
    [[nodiscard]] virtual bool GetStatusB() const { return statusB_; }
    /// The last decoded chunk changed a cell value or a marked bit.
    [[nodiscard]] virtual bool HasNewValues() const { return newValues_; }
    [[nodiscard]] bool IsSettled() const override {
        return TVirtualVark2DParam::IsSettled() && !chunkPending_ && !newValues_;
    }
    /// A marked cell with a value other than 0.0.
    [[nodiscard]] virtual bool IsCellFilled(unsigned index) const;
    [[nodiscard]] virtual bool IsCellFilledAt(unsigned column, unsigned row) const;
    [[nodiscard]] virtual bool IsCellMarked(unsigned index) const;
    /// The chunk stream has passed cell 0 at least twice, so every cell was refreshed.
    [[nodiscard]] virtual bool HasRepeatedUpdates() const { return chunkZeroCount_ >= 2; }
    [[nodiscard]] virtual int GetChunkStart() const { return chunkStart_; }

    // Conversion and axes. The cell settings take effect at the next conversion; an axis
    // setting rebuilds the coordinates and returns the chunk start to 0.
    void SetCellOffset(double offset) { offset_ = offset; }
    void SetCellResolution(double resolution) { resolution_ = resolution; }
    void SetCellLimits(double lower, double upper);
    void SetXStep(double step);
    void SetXStart(double start);
    void SetYStep(double step);
    void SetYStart(double start);
    [[nodiscard]] double GetXStep() const { return columnStep_; }
    [[nodiscard]] double GetXStart() const { return columnStart_; }
    [[nodiscard]] double GetYStep() const { return rowStep_; }
    [[nodiscard]] double GetYStart() const { return rowStart_; }
    [[nodiscard]] int GetCellCount() const { return static_cast<int>(cells_.size()); }
    [[nodiscard]] int GetColumnCount() const { return static_cast<int>(columns_); }
    [[nodiscard]] int GetRowCount() const { return rows_; }
    /// The row of the cell: the index into per-row parameters.
    [[nodiscard]] int GetCellSourceIndex(unsigned index) const;

    // A chunk of the live block, in this order per block: the index, a status flag, the
    // cell bytes, the marks.
    /// The chunk of this index starts at index x chunk size; an index whose start lies
    /// beyond the map only counts as a received frame.
    void SetChunkIndex(std::uint8_t index);
    void SetStatusA(std::uint8_t flags, std::uint8_t mask);
    void SetStatusB(std::uint8_t flags, std::uint8_t mask);
    /// Ignored while a write locks the parameter and after an index beyond the map. Raises
    /// std::out_of_range for a position outside the chunk.
    void SetChunkByte(unsigned position, std::uint8_t raw);
    void SetChunkMark(unsigned position, std::uint8_t flags, std::uint8_t mask);

    /// Fires once in the map's life: at the fifth chunk index received, when status A or
    /// status B has not been reported set by then.
    TVirtualVarkEvent OnNotCollected;

private:
    void RebuildAxes();
    [[nodiscard]] double Convert(std::uint8_t raw) const;
    [[nodiscard]] unsigned IndexOf(unsigned column, unsigned row) const;

    int chunkStart_ = 0;
    bool chunkPending_ = false;
    bool chunkOutside_ = false;
    std::vector<std::uint8_t> chunkBytes_;
    std::vector<bool> chunkMarks_;
    bool newValues_ = false;
    std::vector<double> cells_;
    std::vector<bool> marked_;
    std::vector<int> columnIndex_;
    std::vector<int> rowIndex_;
    unsigned chunkSize_;
    unsigned columns_;
    int rows_;
    double columnStep_ = 0.0;
    double rowStep_ = 0.0;
    double resolution_ = 0.0;
    double columnStart_ = 0.0;
    double rowStart_ = 0.0;
    double offset_ = 0.0;
    double lowerLimit_ = -999999.0;
    double upperLimit_ = 999999.0;
    int chunkZeroCount_ = 0;
    bool statusA_ = false;
    int liveFrameCount_ = 0;
    bool statusB_ = false;
};
