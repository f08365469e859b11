/*
 * Stands in for the brand controller so a test can see what the application asked of it. Nearly
 * every override passes through Record, which raises that operation's counter in the calls map,
 * and Count reads the map back. Some overrides go through Run instead, which counts first and then
 * invokes the matching hook if the test set one. The public fields serve both ways: a test sets
 * the answers and hooks before the call, and reads the stored arguments after it.
 */
#pragma once

// A brand application controller for tests: counts every call by its operation name, answers
// with scripted texts and lets a test act inside the window-wide calls (bind, refresh, start).

#include "TKontrolerAplikacjiMarki.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class FakeKontrolerAplikacjiMarki : public TKontrolerAplikacjiMarki {
public:
    // The comma operator counts the call first and then yields the right-hand value, which keeps a
    // recorded getter to one expression.
    std::string GetDataSubfolder() override { return Record("GetDataSubfolder"), "/Zemo II/"; }
    void Start() override { Run("Start", onStart); }
    void OnStarted() override { Run("OnStarted", onStarted); }
    void Stop() override { Record("Stop"); }
    int RunControllerUpdate(std::shared_ptr<TAVirtualVark> model) override {
        Record("RunControllerUpdate");
        // Stored before the hook runs, so onRunControllerUpdate can already inspect updatedModel.
        // The result is 0 whatever the hook does.
        updatedModel = std::move(model);
        if (onRunControllerUpdate) {
            onRunControllerUpdate();
        }
        return 0;
    }
    void OfferServiceIntervalSetting() override { Record("OfferServiceIntervalSetting"); }
    void ProcessOscilloscope() override { Record("ProcessOscilloscope"); }
    // Model and reason are stored before Run, so onBind sees the new binding. The shared pointer
    // keeps that model alive until the next binding replaces it.
    void SetVirtualVark(std::shared_ptr<TAVirtualVark> model, TBindReason reason) override {
        boundModel = std::move(model);
        bindReasons.push_back(reason);
        Run("SetVirtualVark", onBind);
    }
    void Process() override { Run("Process", onProcess); }
    // Answers without recording, so Count("AreWindowsAtRest") stays 0 however often it is asked.
    bool AreWindowsAtRest() override { return windowsAtRest; }
    std::string GetDefaultLanguageFile() override {
        return Record("GetDefaultLanguageFile"), defaultLanguageFile;
    }
    std::string GetDataFolder() override { return Record("GetDataFolder"), dataFolder; }
    int GetLanguageCharset() override { return Record("GetLanguageCharset"), 238; }
    void SetLanguageFile(const std::string& path) override {
        Record("SetLanguageFile");
        languageFile = path;
    }
    // Brackets mark a text as translated and keep its key visible: "Save" comes back as "[Save]".
    std::string Translate(const std::string& key) override { return Record("Translate"), "[" + key + "]"; }
    void SaveSettings() override { Record("SaveSettings"); }
    void LoadSettings() override { Run("LoadSettings", onLoadSettings); }
    std::string GetBrandName() override { return Record("GetBrandName"), "Zemo"; }
    std::string GetWebAddress() override { return Record("GetWebAddress"), webAddress; }
    std::string GetBrandMessageText() override { return Record("GetBrandMessageText"), brandMessageText; }
    void EnableMainControls() override { Record("EnableMainControls"); }
    void DisableMainControls() override { Record("DisableMainControls"); }
    void LoadSettingsFileWithDialog() override { Record("LoadSettingsFileWithDialog"); }
    void SaveSettingsFileWithDialog() override { Record("SaveSettingsFileWithDialog"); }
    void HideMainWindow() override { Run("HideMainWindow", onHideMainWindow); }
    void ShowMainWindow() override { Record("ShowMainWindow"); }
    void BlockNextClose() override { Record("BlockNextClose"); }
    double GetScreenScale() override { return Record("GetScreenScale"), 1.0; }
    void SetMainWindowEnabled(bool /*enabled*/) override { Record("SetMainWindowEnabled"); }
    void SetGasPetrolSwitchKey(std::uint16_t key) override {
        Record("SetGasPetrolSwitchKey");
        switchKey = key;
    }
    std::uint16_t GetGasPetrolSwitchKey() override { return Record("GetGasPetrolSwitchKey"), switchKey; }

    // Uses find because operator[] would insert an entry and cannot be called on a const map. An
    // operation never recorded gives 0, and so does a misspelled name.
    [[nodiscard]] int Count(const std::string& operation) const {
        const auto it = calls.find(operation);
        return it == calls.end() ? 0 : it->second;
    }

    std::map<std::string, int> calls;
    std::string defaultLanguageFile;
    std::string dataFolder = "/tmp";
    std::string languageFile;
    std::string webAddress = "www.zemo.test";
    std::string brandMessageText = "Zemo gas systems";
    std::uint16_t switchKey = 192;
    /// The reason of every binding, in order.
    std::vector<TBindReason> bindReasons;
    std::shared_ptr<TAVirtualVark> boundModel;
    std::shared_ptr<TAVirtualVark> updatedModel;
    std::function<void()> onStart;
    std::function<void()> onStarted;
    std::function<void()> onBind;
    std::function<void()> onProcess;
    /// Runs while the controller update window would be open.
    std::function<void()> onRunControllerUpdate;
    /// What the brand says of its windows' rest.
    bool windowsAtRest = false;
    std::function<void()> onLoadSettings;
    std::function<void()> onHideMainWindow;

private:
    void Record(const std::string& operation) { ++calls[operation]; }
    // Counts before acting, so during the first Process call onProcess already reads
    // Count("Process") as 1.
    void Run(const std::string& operation, const std::function<void()>& action) {
        Record(operation);
        // An empty std::function throws when called, so a hook the test left unset is skipped.
        if (action) {
            action();
        }
    }
};
