#include "TVVPar_template3DMap.h"

#include "Exception.h"
#include "TAVirtualVarkParamHandler.h"

#include <stdexcept>

namespace {

std::string Named(const std::string& mapName) {
    return mapName.empty() ? std::string("a map") : "map " + mapName;
}

} // namespace

TVVPar_template3DMap::TVVPar_template3DMap(unsigned chunkSize, unsigned columns, int rows,
                                           const std::string& mapName)
    : chunkSize_(chunkSize), columns_(columns), rows_(rows) {
    const std::string where = "Error! TVVPar_template3DMap: " + Named(mapName);
    if (rows < 0) {
        throw Exception(where + " has a negative row count");
    }
    if (chunkSize == 0) {
        throw Exception(where + " has chunks of no cells");
    }
    const unsigned long long cellCount =
        static_cast<unsigned long long>(columns) * static_cast<unsigned>(rows);
    // The image marks its cells in 29 bytes: a bigger map would lose the marks of its last
    // cells, and the live block would write past what the image can say.
    if (cellCount > kMaxCells) {
        throw Exception(where + " has " + std::to_string(cellCount) + " cells, more than the " +
                        std::to_string(kMaxCells) + " its marks can hold");
    }
    const auto n = static_cast<std::size_t>(cellCount);
    SetRowSizes(kMarkBytes + static_cast<unsigned>(n), 0);
    chunkBytes_.assign(chunkSize, 0);
    chunkMarks_.assign(chunkSize, false);
    cells_.assign(n, 0.0);
    marked_.assign(n, false);
    columnIndex_.assign(n, 0);
    rowIndex_.assign(n, 0);
    X().assign(n, 0.0);
    Y().assign(n, 0.0);
    RebuildAxes();
}

TVVPar_template3DMap::~TVVPar_template3DMap() = default;

void TVVPar_template3DMap::SetX(unsigned /*index*/, double /*value*/) {}

void TVVPar_template3DMap::SetY(unsigned /*index*/, double /*value*/) {}

void TVVPar_template3DMap::BeginCycle() {
    TVirtualVark2DParam::BeginCycle();
    newValues_ = false;
}

std::string TVVPar_template3DMap::GetClassName() const {
    return "TVVPar_template3DMap";
}

double TVVPar_template3DMap::Convert(std::uint8_t raw) const {
    double value = raw * resolution_ + offset_;
    // Written so that a value that is not a number ends at the lower limit too.
    if (!(value >= lowerLimit_)) {
        value = lowerLimit_;
    }
    if (value > upperLimit_) {
        value = upperLimit_;
    }
    return value;
}

void TVVPar_template3DMap::DecodeBytes() {
    const std::vector<std::uint8_t>& image = Bytes();
    if (IsBytesChanged()) {
        SetBytesChanged(false);
        // The whole image is newer than any chunk taken in before it.
        chunkPending_ = false;
        for (std::size_t cell = 0; cell < cells_.size(); ++cell) {
            marked_[cell] = ((image[cell / 8] >> (cell % 8)) & 1U) != 0;
            cells_[cell] = Convert(image[kMarkBytes + cell]);
        }
        SetChanged(true);
        OnValueChanged.Fire();
    }
    if (!chunkPending_) {
        return;
    }
    chunkPending_ = false;
    newValues_ = false;
    std::vector<std::uint8_t>& bytes = Bytes();
    const auto start = static_cast<std::size_t>(chunkStart_);
    for (std::size_t p = 0; p < chunkSize_ && start + p < cells_.size(); ++p) {
        const std::size_t i = start + p;
        // The image stays the controller's current picture, without arming a whole decode.
        bytes[kMarkBytes + i] = chunkBytes_[p];
        const double value = Convert(chunkBytes_[p]);
        if (value != cells_[i]) {
            cells_[i] = value;
            newValues_ = true;
        }
        if (chunkMarks_[p] != marked_[i]) {
            marked_[i] = chunkMarks_[p];
            newValues_ = true;
        }
    }
    for (std::size_t cell = 0; cell < cells_.size(); ++cell) {
        const auto bit = static_cast<std::uint8_t>(1U << (cell % 8));
        std::uint8_t& byte = bytes[cell / 8];
        byte = marked_[cell] ? static_cast<std::uint8_t>(byte | bit) : static_cast<std::uint8_t>(byte & ~bit);
    }
    SetChanged(true);
    OnValueChanged.Fire();
}

void TVVPar_template3DMap::EncodeValues() {
    if (IsReEncode()) {
        SetReEncode(false);
    }
}

unsigned TVVPar_template3DMap::IndexOf(unsigned column, unsigned row) const {
    // A column past the last one would otherwise land on a cell of the next row.
    if (column >= columns_ || row >= static_cast<unsigned>(rows_)) {
        throw std::out_of_range("TVVPar_template3DMap: cell (" + std::to_string(column) + ", " +
                                std::to_string(row) + ") outside the map");
    }
    return column + row * columns_;
}

double TVVPar_template3DMap::GetCellValue(unsigned index) const {
    return cells_.at(index);
}

double TVVPar_template3DMap::GetCellValueAt(unsigned column, unsigned row) const {
    return cells_.at(IndexOf(column, row));
}

void TVVPar_template3DMap::ClearCells() {
    cells_.assign(cells_.size(), 0.0);
    marked_.assign(marked_.size(), false);
    // Counted like any other change of the cells: whoever works from them looks again.
    CountOwnChange();
}

bool TVVPar_template3DMap::IsCellFilled(unsigned index) const {
    return cells_.at(index) != 0.0 && marked_.at(index);
}

bool TVVPar_template3DMap::IsCellFilledAt(unsigned column, unsigned row) const {
    return IsCellFilled(IndexOf(column, row));
}

bool TVVPar_template3DMap::IsCellMarked(unsigned index) const {
    return marked_.at(index);
}

void TVVPar_template3DMap::SetCellLimits(double lower, double upper) {
    lowerLimit_ = lower;
    upperLimit_ = upper;
}

void TVVPar_template3DMap::SetXStep(double step) {
    columnStep_ = step;
    RebuildAxes();
}

void TVVPar_template3DMap::SetXStart(double start) {
    columnStart_ = start;
    RebuildAxes();
}

void TVVPar_template3DMap::SetYStep(double step) {
    rowStep_ = step;
    RebuildAxes();
}

void TVVPar_template3DMap::SetYStart(double start) {
    rowStart_ = start;
    RebuildAxes();
}

int TVVPar_template3DMap::GetCellSourceIndex(unsigned index) const {
    return rowIndex_.at(index);
}

void TVVPar_template3DMap::RebuildAxes() {
    chunkStart_ = 0;
    // The cell at an operating point moves with the axes.
    CountOwnChange();
    std::vector<double>& x = X();
    std::vector<double>& y = Y();
    for (int r = 0; r < rows_; ++r) {
        for (unsigned c = 0; c < columns_; ++c) {
            const std::size_t i = static_cast<std::size_t>(r) * columns_ + c;
            x[i] = c * columnStep_ + columnStart_;
            y[i] = r * rowStep_ + rowStart_;
            columnIndex_[i] = static_cast<int>(c);
            rowIndex_[i] = r;
        }
    }
}

void TVVPar_template3DMap::SetChunkIndex(std::uint8_t index) {
    const std::size_t start = static_cast<std::size_t>(index) * chunkSize_;
    // The cell bytes of a frame whose index lies beyond the map belong to no cell: taken in,
    // they would overwrite the last valid chunk's cells and image.
    chunkOutside_ = start >= cells_.size();
    if (!chunkOutside_) {
        chunkStart_ = static_cast<int>(start);
        chunkPending_ = true;
        CountOwnChange();
        if (start == 0 && chunkZeroCount_ < kMaxChunkZeroCount) {
            ++chunkZeroCount_;
        }
    }
    if (liveFrameCount_ < kFramesBeforeCollectedCheck) {
        ++liveFrameCount_;
        if (liveFrameCount_ == kFramesBeforeCollectedCheck && (!statusA_ || !statusB_)) {
            OnNotCollected.Fire();
        }
    }
}

void TVVPar_template3DMap::SetStatusA(std::uint8_t flags, std::uint8_t mask) {
    statusA_ = TestBit(flags, mask) != 0;
}

void TVVPar_template3DMap::SetStatusB(std::uint8_t flags, std::uint8_t mask) {
    statusB_ = TestBit(flags, mask) != 0;
}

void TVVPar_template3DMap::SetChunkByte(unsigned position, std::uint8_t raw) {
    if (IsLocked() || chunkOutside_) {
        (void)chunkBytes_.at(position);
        return;
    }
    chunkBytes_.at(position) = raw;
    chunkPending_ = true;
    CountOwnChange();
    SetReEncode(true);
}

void TVVPar_template3DMap::SetChunkMark(unsigned position, std::uint8_t flags, std::uint8_t mask) {
    chunkMarks_.at(position) = TestBit(flags, mask) != 0;
}
