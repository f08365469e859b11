#pragma once

#include <optional>
#include <string>

class TRecorderLink;

/// What the recorder tab tells the technician about the error the recorder recorded last,
/// and when the error is acknowledged. Error 125 is acknowledged at once and only reported;
/// any other error is shown with its record, and acknowledged only when the technician says
/// yes. The tab shows the warning as it stands.
struct TRecorderErrorNotice {
    static constexpr int kAcknowledgedAtOnceCode = 125;

    enum class TAcknowledge { AtOnce, OnYes };

    /// The warning's text key.
    std::string key;
    /// The text for the warning's "%s", when it has one.
    std::optional<std::string> argument;
    /// The message-box buttons.
    int buttons = 0;
    TAcknowledge acknowledge = TAcknowledge::AtOnce;

    /// The notice for an error record; nothing for code 0 (no error).
    [[nodiscard]] static std::optional<TRecorderErrorNotice> For(int code, const std::string& text);
    /// Reads the recorder's error record (command 69); nothing when there is no error or it
    /// could not be read.
    [[nodiscard]] static std::optional<TRecorderErrorNotice> Read(TRecorderLink& link);
};
