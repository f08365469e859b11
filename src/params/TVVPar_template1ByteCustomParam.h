#pragma once

#include "TVVParCodeTable.h"
#include "TVirtualVarkEvent.h"
#include "TVirtualVarkScalarParam.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// Controller byte 0 holds a code (an injector type, a cylinder count whose codes are not
/// the counts) that a table maps to values. Unlike the code table over bits, an unknown
/// code keeps the value as it was until a default is in force, and a value that no entry
/// has is refused without sending anything. With keep value on unknown code, an unknown
/// code never shows the default and nothing is written back.
///
/// Codes are compared as 8-bit patterns: a code given as -1 matches the byte 0xFF.
class TVVPar_template1ByteCustomParam : public TVirtualVarkScalarParam {
public:
    explicit TVVPar_template1ByteCustomParam(std::shared_ptr<TVVTransmissionCombinedPacket> packet);
    ~TVVPar_template1ByteCustomParam() override;

    /// Writes the code of the first entry with this value and requests a transfer. A value
    /// that no entry has changes and sends nothing. No clamping. With an entry, an index
    /// other than 0 raises std::out_of_range.
    void SetValueAt(unsigned index, double value) override;
    [[nodiscard]] std::string GetClassName() const override;
    void DecodeBytes() override;
    /// Leaves a known code alone; for an unknown one writes the code of the last entry with
    /// value 0's value, if any (nothing with keep value on unknown code).
    void EncodeValues() override;

    /// A code already in the table is refused silently. The first code added to a table
    /// without a default supplies the default.
    virtual void AddCode(std::int8_t code, double value);
    /// Removes the first entry with this value. The default stays, also when it was this
    /// value: an unknown code then still shows it, and write default writes nothing.
    virtual void RemoveValue(double value);
    /// Empties the table and drops the default (its value is kept).
    virtual void ClearCodes();
    /// Takes the table and the default and unknown-code settings. No flag is set.
    virtual void CopySettingsFrom(const TVVPar_template1ByteCustomParam& source);
    /// An unknown code is replaced by the default's code in the controller too.
    virtual void SetWriteDefault(bool on);
    virtual void SetDefaultValue(double value);
    /// Replaces both lists with copies of the table.
    virtual void GetCodes(std::vector<std::int8_t>& codes, std::vector<double>& values) const;
    /// An unknown code leaves value 0 as it was and writes nothing back, whatever the
    /// default and write-default settings (`OnUnknownCode` still fires).
    virtual void SetKeepValueOnUnknownCode(bool on);
    /// An unknown code shows as unknown: value 0 becomes `TVVParCodeTable::kUnknownValue`
    /// and nothing is written back, whatever the other settings (`OnUnknownCode` still
    /// fires). A later change of the table decodes the code again.
    virtual void SetShowUnknownCode(bool on);
    /// The controller's code, while it shows as unknown.
    [[nodiscard]] std::optional<std::uint8_t> GetUnknownCode() const { return unknownCode_; }

    /// Fired inside `DecodeBytes` when the controller reports a code the table lacks; a
    /// subscriber may change the table.
    TVirtualVarkEvent OnUnknownCode;

private:
    /// After a change of the table: a code shown as unknown, or one the table no longer
    /// has, is decoded again in the next cycle.
    void TableChanged();

    TVVParCodeTable table_;
    std::optional<std::uint8_t> unknownCode_;
};
