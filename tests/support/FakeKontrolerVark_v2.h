#pragma once

// A generation-2 controller logic for tests: records every call by its operation name and
// answers with the values a test scripts. `onCheckConnectionCode` lets a test act when the
// connection code is checked (for instance, drop the link).

#include "TAKontrolerVark_v2.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class FakeKontrolerVark_v2 : public TAKontrolerVark_v2 {
public:
    void AttachModel(TVark_v2* /*model*/, TInicjalizatorWersji* /*initialiser*/) override {
        Record("AttachModel");
    }
    void Process() override {
        Record("Process");
        if (onProcess) {
            onProcess();
        }
    }
    /// Never at rest: the program that runs it ticks on.
    bool IsAtRest() override { return false; }
    void ClearFirmwareUpdateAvailable() override { Record("ClearFirmwareUpdateAvailable"); }
    void ApplyIdentityRecord(const THardwareIdentityRecord& record) override {
        Record("ApplyIdentityRecord");
        lastIdentity = record;
    }
    bool IsLiveDataUpdated() override {
        Record("IsLiveDataUpdated");
        return liveDataUpdated;
    }
    bool IsFirmwareUpdateRunning() override {
        Record("IsFirmwareUpdateRunning");
        return firmwareUpdateRunning;
    }
    bool IsUpdateOnlyMode() override {
        Record("IsUpdateOnlyMode");
        return updateOnlyMode;
    }
    void CheckConnectionCode() override {
        Record("CheckConnectionCode");
        if (onCheckConnectionCode) {
            onCheckConnectionCode();
        }
    }
    void AllowWriting() override { Record("AllowWriting"); }
    void CheckForeignPcModification() override { Record("CheckForeignPcModification"); }
    void RecordSettingsModification() override { Record("RecordSettingsModification"); }
    void ReleaseParameterWriteLocks() override { Record("ReleaseParameterWriteLocks"); }
    void OnTransmissionFailed() override { Record("OnTransmissionFailed"); }
    void SendSettings() override { Record("SendSettings"); }
    void SaveSettings(TSerializacjaDanych& /*out*/) override { Record("SaveSettings"); }
    std::int32_t LoadSettings(TSerializacjaDanych& /*in*/, std::int32_t& fileVersion,
                              THardwareIdentityRecord& record) override {
        Record("LoadSettings");
        fileVersion = loadedFileVersion;
        record = loadedIdentity;
        return loadSettingsResult;
    }
    void StartFirmwareUpdate(double /*modelNumber*/, TBytes image) override {
        Record("StartFirmwareUpdate");
        lastFirmwareImage = std::move(image);
    }
    void ClearErrorFlags() override { Record("ClearErrorFlags"); }
    void ApplyFactoryDefaults() override { Record("ApplyFactoryDefaults"); }
    std::string GetVariantName() override {
        Record("GetVariantName");
        return variantName;
    }
    void AfterConnect() override { Record("AfterConnect"); }
    void EnterUpdateOnlyMode() override {
        Record("EnterUpdateOnlyMode");
        updateOnlyMode = true;
    }
    void SetBootloaderMode(bool value) override {
        Record("SetBootloaderMode");
        bootloaderMode = value;
    }
    bool IsBootloaderMode() override {
        Record("IsBootloaderMode");
        return bootloaderMode;
    }
    void SetFirmwarePort(std::shared_ptr<TVirtualVarkCommPort> port) override {
        Record("SetFirmwarePort");
        firmwarePort = std::move(port);
    }

    /// How often the operation of this name was called.
    [[nodiscard]] int Count(const std::string& operation) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), operation));
    }

    // Scripted answers.
    bool liveDataUpdated = false;
    bool firmwareUpdateRunning = false;
    bool updateOnlyMode = false;
    std::int32_t loadSettingsResult = 0;
    std::int32_t loadedFileVersion = 0;
    THardwareIdentityRecord loadedIdentity;
    std::string variantName;
    std::function<void()> onCheckConnectionCode;
    /// Runs at every step of the logic, as the real logic's periodic work does.
    std::function<void()> onProcess;

    // What happened.
    std::vector<std::string> calls;
    THardwareIdentityRecord lastIdentity;
    TBytes lastFirmwareImage;
    bool bootloaderMode = false;
    std::shared_ptr<TVirtualVarkCommPort> firmwarePort;

private:
    void Record(const char* operation) { calls.emplace_back(operation); }
};
