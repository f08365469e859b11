#pragma once

#include <cstdint>
#include <memory>
#include <string>

class TKontrolerAplikacji;
class TNotifyEventList;

/// What the controller update asks of the application: the link, the processing timers,
/// the settings file, the folders and the connection events. The program's application
/// controller stands behind it (`MakeUpdateApplication`); tests put a simulated one there.
class TUpdateApplication {
public:
    TUpdateApplication() = default;
    TUpdateApplication(const TUpdateApplication&) = delete;
    TUpdateApplication& operator=(const TUpdateApplication&) = delete;
    virtual ~TUpdateApplication() = default;

    /// Recognise the controller again at the next tick.
    virtual void Connect() = 0;
    /// The same while the controller's return is awaited: a recognition that finds nothing
    /// tells nothing, as the wait goes on.
    virtual void LookForController() { Connect(); }
    /// A connection asked for, a port search included, has not ended yet.
    [[nodiscard]] virtual bool IsConnecting() { return false; }
    /// Close the link at the next tick.
    virtual void Disconnect() = 0;
    virtual void SuspendProcessing() = 0;
    virtual void ResumeProcessing() = 0;
    /// One processing tick now, by hand.
    virtual void ProcessOnce() {}
    /// Writes the settings file; false after a failure, which was shown.
    [[nodiscard]] virtual bool SaveSettingsFile(const std::string& path) = 0;
    /// Both folders end with a separator.
    [[nodiscard]] virtual std::string GetDataFolder() = 0;
    [[nodiscard]] virtual std::string GetProgramFolder() = 0;
    /// A recognised controller is served (not its bootloader, not a search).
    [[nodiscard]] virtual bool IsNormalWork() = 0;
    /// The newest controller generation the program serves.
    [[nodiscard]] virtual std::uint32_t GetHighestVersion() = 0;
    virtual TNotifyEventList& ConnectedList() = 0;
    virtual TNotifyEventList& DisconnectedList() = 0;
    /// Fired when the program is asked to quit; none where nothing asks.
    [[nodiscard]] virtual TNotifyEventList* ClosingList() { return nullptr; }
    /// The quit asked for now does not happen.
    virtual void BlockClose() {}
};

/// The application controller as the controller update sees it.
[[nodiscard]] std::unique_ptr<TUpdateApplication> MakeUpdateApplication(TKontrolerAplikacji& app);
