#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ObdPidRow;

/// One OBD-II mode-01 PID read from one freeze frame: PID number, the frame byte of the
/// adapter's answer, the raw data bytes and the built-in names, patterns and units of the
/// PID. Decodes the bytes into numbers and display texts. Names, patterns and units are
/// built-in texts in English and Polish, not language-file keys.
class TOBD_PID {
public:
    TOBD_PID() = default;

    /// Sets the PID number, clears the frame byte, makes the data the PID's length of zero
    /// bytes and takes the texts from the PID table (all empty and no data for an unlisted PID).
    void SetPid(std::uint8_t pid);
    [[nodiscard]] std::uint8_t GetPid() const { return pid_; }

    void SetFrameNumber(std::uint8_t frame) { frame_ = frame; }
    [[nodiscard]] std::uint8_t GetFrameNumber() const { return frame_; }

    [[nodiscard]] std::string GetNameEn() const { return nameEn_; }
    [[nodiscard]] std::string GetNamePl() const { return namePl_; }

    /// Takes the bytes only when they are exactly as many as the PID's data; an answer of
    /// any other length is ignored and the data stays as it was.
    void SetData(std::vector<std::uint8_t> data);
    [[nodiscard]] const std::vector<std::uint8_t>& GetData() const { return data_; }

    [[nodiscard]] double GetValue() const;
    /// The second value of the two-value PIDs (oxygen sensors); 0 for every other PID.
    [[nodiscard]] double GetSecondValue() const;
    /// The value as the freeze-frame window shows it; may span lines.
    [[nodiscard]] std::string GetValueText() const;
    /// The first unit, a line break and the second unit (either may be empty).
    [[nodiscard]] std::string GetUnitsText() const;

    /// True when the mask is a single bit (1, 2, 4 … 128) and that bit is set in the value;
    /// false for every other mask.
    [[nodiscard]] static bool TestBit(std::uint8_t value, std::uint8_t mask);

private:
    [[nodiscard]] std::uint8_t Byte(std::size_t index) const;

    const ObdPidRow* row_ = nullptr; ///< nullptr before SetPid and for an unlisted PID
    std::uint8_t pid_ = 0;
    std::uint8_t frame_ = 0;
    std::vector<std::uint8_t> data_;
    std::string nameEn_;
    std::string namePl_;
    std::string pattern_;
    std::string unit_;
    std::string secondPattern_;
    std::string secondUnit_;
};
