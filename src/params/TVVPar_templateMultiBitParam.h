#pragma once

#include "TVVParCodeTable.h"
#include "TVirtualVarkEvent.h"
#include "TVirtualVarkScalarParam.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// n controller bit entries forming a code (entry 0 least significant) that a table maps to
/// values: a choice stored in bits. A code the table lacks fires `OnUnknownCode` and shows
/// the default value; with write default on, the default's code is also written back. With
/// keep value on unknown code, an unknown code instead leaves the value as it was and
/// nothing is written back.
///
/// Codes are compared as 8-bit patterns: a code given as -1 matches the bits of 0xFF.
class TVVPar_templateMultiBitParam : public TVirtualVarkScalarParam {
public:
    TVVPar_templateMultiBitParam(std::shared_ptr<TVVTransmissionCombinedPacket> packet, unsigned bitCount);
    ~TVVPar_templateMultiBitParam() override;

    /// Index 0 only (others do nothing). Writes the code of the first entry with this value;
    /// requests a transfer also when no entry has it (the unchanged bits are sent). No
    /// clamping.
    void SetValueAt(unsigned index, double value) override;
    [[nodiscard]] std::string GetClassName() const override;
    void DecodeBytes() override;
    /// Leaves a known code alone; for an unknown one writes the code of the last entry with
    /// value 0's value, if any (nothing with keep value on unknown code).
    void EncodeValues() override;

    /// Resizes the bit entries, keeping those that stay; new ones are 0.
    virtual void SetBitCount(std::uint8_t bitCount);
    /// A code already in the table is refused silently. The first code added to a table
    /// without a default supplies the default.
    virtual void AddCode(std::int8_t code, double value);
    /// Removes the first entry with this value; a default of this value moves to the first
    /// remaining entry.
    virtual void RemoveValue(double value);
    /// Empties the table and drops the default (its value is kept for display).
    virtual void ClearCodes();
    /// Takes the bit count (the bit entries keep their size), the table and the default
    /// and unknown-code settings. No flag is set.
    virtual void CopySettingsFrom(const TVVPar_templateMultiBitParam& source);
    virtual void SetDefaultValue(double value);
    /// An unknown code is replaced by the default's code in the controller too.
    virtual void SetWriteDefault(bool on);
    /// Replaces both lists with copies of the table.
    virtual void GetCodes(std::vector<std::int8_t>& codes, std::vector<double>& values) const;
    /// An unknown code leaves value 0 as it was and writes nothing back, whatever the
    /// default and write-default settings (`OnUnknownCode` still fires, and a code that
    /// its subscriber adds shows its value).
    virtual void SetKeepValueOnUnknownCode(bool on);
    /// An unknown code shows as unknown: value 0 becomes `TVVParCodeTable::kUnknownValue`
    /// and nothing is written back, whatever the other settings (`OnUnknownCode` still
    /// fires, and a code that its subscriber adds shows its value). A later change of the
    /// table decodes the code again.
    virtual void SetShowUnknownCode(bool on);
    /// The controller's code, while it shows as unknown.
    [[nodiscard]] std::optional<std::uint8_t> GetUnknownCode() const { return unknownCode_; }

    /// Fired inside `DecodeBytes` when the controller reports a code the table lacks; a
    /// subscriber may change the table.
    TVirtualVarkEvent OnUnknownCode;

private:
    [[nodiscard]] std::uint8_t CurrentCode() const;
    void WriteCode(std::int8_t code);
    /// After a change of the table: a code shown as unknown, or one the table no longer
    /// has, is decoded again in the next cycle.
    void TableChanged();

    unsigned bitCount_;
    TVVParCodeTable table_;
    std::optional<std::uint8_t> unknownCode_;
};
