#pragma once

#include "TAKontrolerVark_v8.h"
#include "TFirmwareVersion.h"
#include "TKontrolerVark_v7.h"

#include <cstdint>
#include <optional>

class TVark_v8;

/// The controller logic of a generation-8 controller: the generation-7 logic with the LED
/// thresholds read when the ignition comes on or the fast gas-level read is asked for (the
/// read bracketed by the two events of `TAKontrolerVark_v8`), the reducer emptying pressure
/// kept at 1.25 times the working pressure (never below 1.6 bar), the gas injection-time limit
/// request filled after connecting by firmware, parameters offered by firmware, injector
/// types 23 to 30, the withdrawn injector types shown as their replacements, and the
/// injector characteristics the controller holds.
class TKontrolerVark_v8 : public TKontrolerVark_v7, public TAKontrolerVark_v8 {
public:
    using TBase = TKontrolerVark_v7;

    TKontrolerVark_v8();
    ~TKontrolerVark_v8() override;

    /// Makes generation-8 models create this logic (the hook of the model layer).
    static void InstallCreator();

    /// The inherited attachment; then the LED-threshold read's events, the fast gas-level
    /// read and the injector type's unknown codes followed.
    void AttachModel(TVark_v2* model, TInicjalizatorWersji* initialiser) override;
    /// The inherited step; then the LED thresholds read when the ignition came on, and the
    /// emptying pressure's limits after a change of the working pressure (its value held to
    /// them only when the user changed the working pressure and it lies outside).
    void Process() override;
    /// Fills the gas injection-time limit request for the controller's firmware: 2200 and
    /// 2201 at exactly 8.6, 2200 to 2202 above 8.6; below 8.6 it stays empty and is never
    /// sent. The bytes read from the controller are kept.
    void AfterConnect() override;
    /// The inherited presets, then the timing of injector types 23 to 30 when the user chose one.
    void ApplyInjectorTypeDefaults() override;
    /// The inherited presets, then the thresholds of gas-level sensor type 13.
    void ApplyLevelSensorLedThresholds() override;
    /// The inherited factory settings, then the gas injection-time limit switched off, its
    /// temperature 40 and rpm 4000, changing the model only.
    void ApplyFactoryDefaults() override;
    /// The generation-7 upload, then the clear-adaptation request and the open-loop map. A
    /// pending upload is done only when every one of its packets succeeded, failed otherwise.
    void SendSettings() override;
    void OnSettingsSent() override;
    void OnSettingsSendFailed() override;
    /// Three steps a cycle: the rpm correction map (3-D adaptation on), the adaptation map
    /// limits, the adaptation lock map (3-D adaptation on).
    void PollAdaptationData() override;
    /// The injector characteristics, the generation-7 reads, the adaptation lock map (3-D
    /// adaptation on), the open-loop map and command 121.
    void ReadAdaptationMaps() override;
    /// With 3-D adaptation on: the petrol map is checked first (`VerifyPetrolMapBeforeAdaptation`).
    void NotifyAdaptationReady() override;
    /// From firmware 8.5 on asks the controller whether its petrol map is valid; before,
    /// 3-D adaptation may start at once.
    virtual void VerifyPetrolMapBeforeAdaptation();
    /// The controller's answer: a valid map lets 3-D adaptation start; an invalid one asks the
    /// user ("1894") whether to clear it: yes clears it and lets adaptation start once the
    /// clear has succeeded, anything else (no, or no way to ask) switches 3-D adaptation off
    /// again.
    virtual void OnPetrolMapStateRead();
    /// Every generation-8 controller has the pressure correction map.
    [[nodiscard]] bool HasPressureCorrection() override { return true; }

    /// Bytes of the generation-8 section of a settings file; the last four (the gas
    /// injection-time limit and the LPG valve option) may be missing, wholly or in part.
    static constexpr int kSectionBytes = 243;
    /// The part of the section every version-8 file holds whole.
    static constexpr int kSectionBytesRequired = 239;

    void WriteSettingsBody(TSerializacjaDanych& out) override;
    /// The inherited check, then, for a file of version 8 or more, that the section is there
    /// up to the open-loop map; its short tail may be missing. A short section gives false and
    /// `GetSettingsFileProblemKey` names it.
    [[nodiscard]] bool CheckSettingsBody(TSerializacjaDanych& in, std::uint8_t version) override;
    /// The inherited body, then: a withdrawn injector type in the file becomes its replacement
    /// in the stored byte (uploaded with the rest, nothing sent on its own, the file's timing
    /// kept); a file older than version 8 gets the wideband lambda type where this hardware
    /// offers it; a file of version 8 or more gives the generation-8 section.
    void ReadSettingsBody(TSerializacjaDanych& in, std::uint8_t version,
                          const THardwareIdentityRecord& record) override;

    /// Queues the LED-threshold read.
    virtual void ReadLedThresholds();
    /// A withdrawn injector type reported by the controller is shown as its replacement (2 as
    /// 0, 4, 5, 10 and 14 as 27) in the program only; nothing is written.
    virtual void ReplaceWithdrawnInjectorTypes();
    /// The code of the type that replaces a withdrawn injector type; none for any other code.
    [[nodiscard]] static std::optional<std::uint8_t> ReplacementOfWithdrawnInjectorType(std::uint8_t code);
    /// Whether the controller holds a built-in characteristic for injector type n (0 to 39).
    [[nodiscard]] virtual bool HasInjectorCharacteristic(int n);

    /// The firmware version as parameters 41 and 42 hold it now.
    [[nodiscard]] TFirmwareVersion GetFirmwareVersion() const;
    /// The attached generation-8 model; none before attaching or for an older model.
    [[nodiscard]] TVark_v8* GetModelV8() const { return modelV8_; }

protected:
    /// The inherited set, then what generation 8 offers: the UVO II parameters, the lambda
    /// types and the injection control types, and the parameters of firmware 8.5 to 8.9.
    void AdaptParameterSet() override;
    /// The inherited writes, then the emptying pressure held to its limits when the
    /// controller's value lies outside them.
    void WriteRestrictedValues() override;
    /// What a loaded file's injector type becomes in generation 8: a withdrawn type its
    /// replacement; none where the type stays.
    [[nodiscard]] virtual std::optional<std::uint8_t> FileInjectorTypeReplacement(std::uint8_t code) const {
        return ReplacementOfWithdrawnInjectorType(code);
    }

private:
    /// Watches the petrol-map clear that the user's answer asked for; adaptation is ready
    /// once the clear has succeeded.
    void WatchPetrolMapClear(bool on);
    void OnPetrolMapCleared();
    void OnPetrolMapClearFailed();
    void FireLedThresholdsReadSent() { OnLedThresholdsReadSent.Fire(); }
    void FireLedThresholdsReadFinished() { OnLedThresholdsReadFinished.Fire(); }
    void UpdateEmptyingPressureLimits();
    void OnWorkingPressureSet();
    void Unsubscribe();
    void WatchOwnUpload(bool on);
    void OnOwnUploadSucceeded() { OnOwnUploadPart(true); }
    void OnOwnUploadFailed() { OnOwnUploadPart(false); }
    void OnOwnUploadPart(bool succeeded);
    /// Ends a tracked upload once the generation-7 part and both own packets are done.
    void FinishUploadWhenComplete();

    TVark_v8* modelV8_ = nullptr;
    // The upload of loaded settings: the generation-7 part's outcome and the own packets'.
    bool uploadTracked_ = false;
    bool inheritedDone_ = false;
    bool inheritedSucceeded_ = false;
    int ownPartsDone_ = 0;
    bool ownPartsSucceeded_ = true;
};
