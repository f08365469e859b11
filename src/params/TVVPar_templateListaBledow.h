#pragma once

#include "TVirtualVarkScalarParam.h"

#include <string>
#include <vector>

/// The list of errors that the controller has recorded, packed into a fixed block of bytes
/// that the model fills from an answer; it is never written to the controller. Decoding
/// turns the block into a list read as values: value 0 is the number of entries, values 1
/// onward the error codes in the order of the bytes.
///
/// In the block, bytes 1 to 12 are codes; a byte 0 opens a group (code 100) whose next byte
/// names its failed members active low (bit k cleared gives code 101 + k), the byte after
/// that is passed over; 255 ends the list and, when it is not the first byte, adds a 0 entry;
/// other bytes leave no trace.
///
/// The value vector of the base stays empty: `GetCount` is 0 and `CopyValuesFrom` copies
/// nothing; a decode neither marks the parameter changed nor announces it.
class TVVPar_templateListaBledow : public TVirtualVarkScalarParam {
public:
    explicit TVVPar_templateListaBledow(unsigned byteCount);
    ~TVVPar_templateListaBledow() override;

    /// List entry index; 0.0 past the end of the list.
    [[nodiscard]] double GetValueAt(unsigned index) const override;
    /// The number of entries.
    [[nodiscard]] double GetValue() const override;
    /// Only index 0 with exactly 0.0 does something: the list is emptied and every byte set
    /// to 255, locally only (no flag, no transfer, no event).
    void SetValueAt(unsigned index, double value) override;
    void SetValue(double value) override;
    [[nodiscard]] std::string GetClassName() const override;
    /// Rebuilds the whole list when the bytes changed.
    void DecodeBytes() override;
    /// Nothing: the list is never written back.
    void EncodeValues() override;

private:
    std::vector<double> errors_;
};
