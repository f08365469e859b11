#pragma once

#include "TAKontrolerVark_v7.h"
#include "TImprovedVCLTimer.h"
#include "TKontrolerVark_v6.h"

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

class TVark_v7;
class TVVPar_template3DMap;
class TVVTransmissionCombinedPacket_v2;

/// The controller logic of a generation-7 controller: the generation-6 logic that polls the
/// rpm correction map and the adaptation map limits, reads the learned maps after every
/// settings read, keeps the maps' pressure axis matched to the turbo flag, works out the UVO II
/// deviation at the engine's operating point, keeps 3-D adaptation and the generation-4
/// adaptation apart, enables the generation-7 parameters by firmware and hardware, uploads
/// both learned maps with the settings and adds its own section to the settings file.
class TKontrolerVark_v7 : public TKontrolerVark_v6, public TAKontrolerVark_v7 {
public:
    using TBase = TKontrolerVark_v6;

    /// Period of the adaptation polling.
    static constexpr int kPollIntervalMs = 5000;
    /// Bytes of the generation-7 section of a settings file, the assistant LED byte included;
    /// a file may end one byte earlier, without it.
    static constexpr int kSectionBytes = 599;
    /// Text key shown when a settings file ends inside the generation-7 section.
    static constexpr const char* kShortSectionKey = "90_V2";

    TKontrolerVark_v7();
    ~TKontrolerVark_v7() override;

    /// Makes generation-7 models create this logic (the hook of the model layer).
    static void InstallCreator();

    /// The inherited attachment, then the map clears, turbo flag, settings reads, limp-home
    /// reset and 3-D adaptation switch watched and the polling started. The cached turbo flag
    /// starts at the model's value.
    void AttachModel(TVark_v2* model, TInicjalizatorWersji* initialiser) override;
    /// The inherited step, an overdue poll, the map axes after a turbo change, the adaptation
    /// rules and the OBD adaptation threshold kept at or above the minimum gas rpm.
    void Process() override;
    /// As the earlier generations do, and no switch of an adaptation waits for its rules. The
    /// poll of the adaptation data has its own timer.
    [[nodiscard]] bool IsAtRest() override;
    /// The UVO II deviation and its validity.
    [[nodiscard]] bool DerivesAtProcessing(int number) const override;
    /// The inherited time, then the UVO II deviation at the current map cell.
    void UpdateGeneralPetrolInjectionTime() override;
    /// The inherited presets, then the timing of injector types 21 and 22 when the user chose one.
    void ApplyInjectorTypeDefaults() override;
    /// The inherited factory settings, then the generation-7 ones, changing the model only.
    void ApplyFactoryDefaults() override;
    [[nodiscard]] bool IsAdaptationActive() override;
    [[nodiscard]] bool HasAdaptation() override;
    /// The inherited clear, then every point of the adaptation lock map 0.
    void ClearRpmCorrectionMap() override;

    /// Rebuilds the map-update curve of a learned map whose stream came back to its start.
    void CollectMapUpdates() override;
    [[nodiscard]] bool IsPetrolMapUpdated() override;
    [[nodiscard]] bool IsGasMapUpdated() override;
    [[nodiscard]] bool CanApproximatePetrolMap() override;
    [[nodiscard]] bool CanApproximateGasMap() override;
    void TakePetrolMapPoints(std::vector<double>& values, std::vector<double>& positions) override;
    void TakeGasMapPoints(std::vector<double>& values, std::vector<double>& positions) override;
    /// The curve of a learned map: for each cell value in steps of 0.1 (values[k] = k * 0.1)
    /// the mean column coordinate of the filled cells that hold it; 0 where none does. True
    /// when five or more values occur.
    static bool BuildMapUpdateCurve(const TVVPar_template3DMap& map, std::vector<double>& values,
                                    std::vector<double>& positions);

    /// The settings write, then the gas and the petrol map writes. A pending upload ends when
    /// all three have completed: done only when every one succeeded, failed otherwise (see
    /// `GetUploadFailures`).
    void SendSettings() override;
    /// The inherited load; a turbo change in the file clears the learned maps only once the
    /// whole file has been read and checked, just before the upload.
    [[nodiscard]] std::int32_t LoadSettings(TSerializacjaDanych& in, std::int32_t& editionCode,
                                            THardwareIdentityRecord& record) override;
    void WriteSettingsBody(TSerializacjaDanych& out) override;
    void ReadSettingsBody(TSerializacjaDanych& in, std::uint8_t version,
                          const THardwareIdentityRecord& record) override;
    /// The inherited check, then, for a file of version 7 or more, that the generation-7
    /// section is there (the assistant LED byte may be missing). A short section gives false
    /// and `GetSettingsFileProblemKey` names it.
    [[nodiscard]] bool CheckSettingsBody(TSerializacjaDanych& in, std::uint8_t version) override;
    /// The names of the packets of the last upload that failed; empty after a good one.
    [[nodiscard]] const std::vector<std::string>& GetUploadFailures() const { return uploadFailures_; }

    // Polling and reads.
    virtual void PollAdaptationData();
    /// True when the read was queued.
    virtual bool ReadRpmCorrectionMap();
    /// True when the read was queued.
    virtual bool ReadAdaptationMapLimits();
    virtual void ResetLimpHomeStartCount();
    virtual void NotifyAdaptationReady();
    /// The limp-home start count, both learned maps and the adaptation map limits.
    virtual void ReadAdaptationMaps();
    [[nodiscard]] virtual bool HasLiveLoadValues();
    /// The cell of the petrol map at the engine's operating point, clamped to the map.
    virtual void GetPetrolMapCell(int& column, int& row);

    /// A user's change of the turbo flag: both learned maps are cleared in the controller.
    void OnTurboFlagRequested();

    /// The attached generation-7 model; none before attaching or for an older model.
    [[nodiscard]] TVark_v7* GetModelV7() const { return modelV7_; }
    [[nodiscard]] int GetPollStep() const { return pollStep_; }
    [[nodiscard]] double GetCachedTurboFlag() const { return cachedTurbo_; }

    /// 3-D adaptation has been switched on and may start.
    TVirtualVarkEvent OnAdaptationReady;

    /// One entry of a settings-file section: a run of a parameter's controller bytes, its bit,
    /// a byte taken as the controller's (with its disable code), or a place kept empty.
    struct TSettingsFileEntry {
        enum class TKind { Bytes, Bit, ControllerByte, Empty } kind;
        int number = 0;
        unsigned first = 0;
        unsigned count = 1;
    };

protected:
    /// Writes the entry's bytes as the model holds them, never its converted values.
    void WriteSettingsFileEntry(TSerializacjaDanych& out, const TSettingsFileEntry& entry);
    /// Reads the entry's bytes into the model as if the controller had sent them.
    void ReadSettingsFileEntry(TSerializacjaDanych& in, const TSettingsFileEntry& entry);
    /// For a later generation whose polling has more steps.
    void SetPollStep(int step) { pollStep_ = step; }
    /// The inherited set, then the generation-7 parameters by firmware version and hardware.
    void AdaptParameterSet() override;
    /// The inherited writes, then 815, 1326 and 1333 where forced to 0, 3-D adaptation off
    /// while the generation-4 adaptation is on, and the OBD adaptation threshold raised to
    /// the minimum gas rpm; each only when the controller's value differs.
    void WriteRestrictedValues() override;
    /// The resultant corrections by the generation-7 formula, which follows the reverse switch.
    void OnTrimSetByHand() override;

private:
    enum TUploadPart : std::size_t { kSettingsWrite, kGasMapWrite, kPetrolMapWrite, kUploadParts };

    /// Both map clears when the turbo flag differs from the cached one.
    void QueueMapClearsIfTurboDiffers(double turbo);
    void ApplyForcedBit(int number, bool forced);
    /// Every point of the adaptation lock map 0.
    void ClearLockMap() const;
    void OnAdaptationRequested();
    void OnMinGasRpmRequested();
    void OnPetrolMapClearSent();
    void OnGasMapClearSent();
    /// A learned map written: its image, which the controller now holds, decoded whole again.
    void OnPetrolMapWritten();
    void OnGasMapWritten();
    void SetMapAxes();
    /// The lowest OBD adaptation threshold the minimum gas rpm allows.
    [[nodiscard]] double ObdThresholdFloor() const;
    [[nodiscard]] std::shared_ptr<TVVTransmissionCombinedPacket_v2> UploadPacket(std::size_t part) const;
    void WatchUpload(bool on);
    void OnUploadPartDone(std::size_t part, bool succeeded);
    void OnSettingsWriteSucceeded() { OnUploadPartDone(kSettingsWrite, true); }
    void OnSettingsWriteFailed() { OnUploadPartDone(kSettingsWrite, false); }
    void OnGasMapWriteSucceeded() { OnUploadPartDone(kGasMapWrite, true); }
    void OnGasMapWriteFailed() { OnUploadPartDone(kGasMapWrite, false); }
    void OnPetrolMapWriteSucceeded() { OnUploadPartDone(kPetrolMapWrite, true); }
    void OnPetrolMapWriteFailed() { OnUploadPartDone(kPetrolMapWrite, false); }

    TVark_v7* modelV7_ = nullptr;
    bool petrolCurveReady_ = false;
    bool gasCurveReady_ = false;
    // Like the inherited buffers: reported updated until the points were taken and a step
    // passed.
    bool petrolCurveUpdated_ = true;
    bool gasCurveUpdated_ = true;
    bool petrolCurveTaken_ = false;
    bool gasCurveTaken_ = false;
    std::vector<double> petrolCurveValues_ = std::vector<double>(kMapCells, 0.0);
    std::vector<double> petrolCurvePositions_ = std::vector<double>(kMapCells, 0.0);
    std::vector<double> gasCurveValues_ = std::vector<double>(kMapCells, 0.0);
    std::vector<double> gasCurvePositions_ = std::vector<double>(kMapCells, 0.0);
    double cachedTurbo_ = 0.0;
    /// A derived value as this logic last set it and as its parameter then held it: the
    /// parameter keeps whole units only, so what it reads back differs from what was set.
    struct TDerivedSetting {
        bool set = false;
        double given = 0.0;
        bool heldKnown = false;
        double held = 0.0;
    };
    /// Sets the parameter only when the value moved since it was last set, or the parameter
    /// no longer holds what it held after that.
    void SetDerived(int number, double value, TDerivedSetting& setting);
    TDerivedSetting deviationSetting_;
    TDerivedSetting deviationValidSetting_;
    // Bits forced to 0 (the assistant LED always, Wankel and camshaft pulses where the
    // hardware lacks them); their converters are told only once writing is allowed.
    std::set<int> forcedBits_;
    bool forcedBitsArmed_ = false;
    // The user switched one of the two adaptations in this cycle.
    bool adaptationRequested_ = false;
    // The user changed the minimum gas rpm since the threshold rule last ran.
    bool minGasRpmRequested_ = false;
    TImprovedVCLTimer pollTimer_;
    int pollStep_ = 0;

    // The upload in progress: which of its packets have completed and which failed.
    bool uploadWatched_ = false;
    std::array<bool, kUploadParts> uploadDone_{};
    std::vector<std::string> uploadFailures_;
    // A file just read asks for the turbo check before its upload.
    bool turboCheckPending_ = false;
    std::vector<TVirtualVarkEvent*> watched_;
};
