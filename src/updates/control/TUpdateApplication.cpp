/*
 * Adapts the application controller to the narrow interface that update code works through, so
 * that code needs no knowledge of the controller's class. Calls are forwarded directly; the
 * adapter adds only folder separators, state tests and fallbacks for parts that may be absent. It
 * keeps no state beyond a reference to the controller.
 */
#include "TUpdateApplication.h"

#include "TInicjalizatorWersji.h"
#include "TKontrolerAplikacji.h"
#include "TKontrolerAplikacjiMarki.h"

namespace {

// An empty folder stays empty instead of becoming "/", the root: `LoadPackageFolders` tests for
// empty to learn that there is no folder. "C:/Data" becomes "C:/Data/", and "C:/Data/" is
// unchanged.
std::string WithSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

class TApplicationForUpdate final : public TUpdateApplication {
public:
    explicit TApplicationForUpdate(TKontrolerAplikacji& app) : app_(app) {}

    void Connect() override { app_.Connect(); }
    void LookForController() override { app_.ConnectQuietly(); }
    bool IsConnecting() override {
        // The technician's port search is a connection under way too: a look would break it off.
        const std::int8_t state = app_.GetState();
        return state == TKontrolerAplikacji::kStateConnect || state == TKontrolerAplikacji::kStateIdentify ||
               state == TKontrolerAplikacji::kStatePortSearch;
    }
    void Disconnect() override { app_.Disconnect(); }
    void SuspendProcessing() override { app_.SuspendProcessing(); }
    void ResumeProcessing() override { app_.ResumeProcessing(); }
    void ProcessOnce() override { app_.Process(); }
    bool SaveSettingsFile(const std::string& path) override { return app_.SaveSettingsFile(path); }
    std::string GetDataFolder() override { return WithSeparator(app_.GetDataFolder()); }
    std::string GetProgramFolder() override { return WithSeparator(app_.GetProgramFolder()); }
    bool IsNormalWork() override { return app_.GetState() == TKontrolerAplikacji::kStateNormal; }
    std::uint32_t GetHighestVersion() override {
        // Without an initialiser the answer is 10, so callers get a number either way.
        return app_.GetInitialiser() ? app_.GetInitialiser()->GetHighestVersion() : 10;
    }
    // These are the application's own lists, not copies: destroying this adapter removes no
    // handler that was added through it.
    TNotifyEventList& ConnectedList() override { return app_.OnConnected; }
    TNotifyEventList& DisconnectedList() override { return app_.OnDisconnected; }
    TNotifyEventList* ClosingList() override { return &app_.OnApplicationClosing; }
    void BlockClose() override {
        // Without a brand controller this does nothing, and the close is not blocked from here.
        if (TKontrolerAplikacjiMarki* brand = app_.GetBrandController()) {
            brand->BlockNextClose();
        }
    }

private:
    TKontrolerAplikacji& app_;
};

} // namespace

// The caller owns the adapter but not `app`, which must outlive it.
std::unique_ptr<TUpdateApplication> MakeUpdateApplication(TKontrolerAplikacji& app) {
    return std::make_unique<TApplicationForUpdate>(app);
}
