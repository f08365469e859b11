#pragma once

#include "TAKontrolerVark_v4.h"
#include "TKontrolerVark_v3.h"

#include <memory>
#include <string>
#include <vector>

class TAVirtualVarkParamHandler;
class TOrganised1WireTransmission;
class TVark_v4;

/// The controller logic of a generation-4 controller: the generation-3 logic with the rules,
/// presets and factory defaults of the parameters generation 4 adds, and the axes of the OBD
/// correction map, which the controller keeps as two address tables.
class TKontrolerVark_v4 : public TKontrolerVark_v3, public TAKontrolerVark_v4 {
public:
    /// Axis points: injection time in ms, engine speed in rpm.
    static constexpr std::size_t kInjectionTimePoints = 26;
    static constexpr std::size_t kRpmPoints = 13;

    TKontrolerVark_v4();
    ~TKontrolerVark_v4() override;

    /// Makes generation-4 models create this logic (the hook of the model layer).
    static void InstallCreator();

    /// The generation-2 attachment; the model is kept as a generation-4 model too.
    void AttachModel(TVark_v2* model, TInicjalizatorWersji* initialiser) override;
    /// The inherited step, then the guards: entry 0 of the injection-time table stays 0, and
    /// adaptation does not stay on in a controller that is not calibrated. Each writes only
    /// when the value differs.
    void Process() override;
    /// A failed exchange with the OBD adapter is no sign of a lost controller.
    void OnTransmissionFailed() override;
    /// The inherited presets, then the LED thresholds of sensor types 4 to 9.
    void ApplyLevelSensorLedThresholds() override;
    /// The inherited presets, then the timing of injector type 14 when the user chose it.
    void ApplyInjectorTypeDefaults() override;
    /// The inherited factory settings, then those of generation 4, changing the model only.
    void ApplyFactoryDefaults() override;
    [[nodiscard]] bool IsVariantSix() override;
    /// Adaptation (720) is switched on.
    [[nodiscard]] bool IsAdaptationActive() override;
    /// 720 was decoded or changed in this processing cycle.
    [[nodiscard]] bool HasAdaptation() override;

    /// Writes the injection-time address table (705) from a 26-point axis in ms. The first
    /// point is taken as 0 and the last as 25. Raises std::out_of_range, writing nothing,
    /// for fewer than 26 points.
    virtual void SetInjectionTimeAxis(std::vector<double> axis);
    /// The 26-point axis in ms that table 705 describes.
    [[nodiscard]] virtual std::vector<double> GetInjectionTimeAxis();
    /// Writes the rpm address table (706) from a 13-point axis in rpm, first point 0, last
    /// 6000. Raises std::out_of_range, writing nothing, for fewer than 13 points.
    virtual void SetRpmAxis(std::vector<double> axis);
    /// The 13-point axis in rpm that table 706 describes.
    [[nodiscard]] virtual std::vector<double> GetRpmAxis();

    // The OBD reading and the adapter's search and update are not available yet: each
    // operation refuses, sends nothing and reports that nothing was found or done.
    [[nodiscard]] bool ReadObdTroubleCodes() override;
    [[nodiscard]] bool ClearObdTroubleCodes() override;
    [[nodiscard]] bool GetStoredObdCodes(std::vector<std::string>& codes) override;
    [[nodiscard]] bool GetPendingObdCodes(std::vector<std::string>& codes) override;
    [[nodiscard]] bool SearchAdapter(bool on) override;
    [[nodiscard]] bool IsAdapterFound() override;
    [[nodiscard]] bool IsAdapterSessionOpen() override;
    [[nodiscard]] bool StartAdapterUpdate(TBytes image) override;
    [[nodiscard]] bool IsAdapterUpdateRunning() override;
    [[nodiscard]] bool IsAdapterUpdateSucceeded() override;

    /// The sequencer of the OBD reads; none before the model is attached.
    [[nodiscard]] TOrganised1WireTransmission* GetObdSequencer() const { return obdSequencer_.get(); }

    /// The inherited body, then the generation-4 section: the records of 700, 701, 705, 710
    /// and 702, the six high bits of the level-sensor code, the 61 bytes of the rpm table, the
    /// bits of 715, 725 and 720 with the byte of 723, the eight bank flags and the two bytes
    /// of 721, all as the controller holds them.
    void WriteSettingsBody(TSerializacjaDanych& out) override;
    /// The inherited body, then, for a file of version 4 or more, the generation-4 section.
    void ReadSettingsBody(TSerializacjaDanych& in, std::uint8_t version,
                          const THardwareIdentityRecord& record) override;
    /// The inherited check, then, for a file of version 4 or more, the generation-4 section:
    /// its records must fit the parameters and its bytes must all be there.
    [[nodiscard]] bool CheckSettingsBody(TSerializacjaDanych& in, std::uint8_t version) override;

protected:
    /// The inherited set, then the generation-4 parameters; sensor types 4, 5 and 9 only
    /// for the variants and boards that can read them.
    void AdaptParameterSet() override;

private:
    void SetAxis(int table, std::vector<double> axis, std::size_t points, double upperEnd,
                 double entriesPerUnit);
    [[nodiscard]] std::vector<double> GetAxis(int table, std::size_t points, double unitsPerEntry) const;
    /// A trim set by hand (not one decoded) recomputes both resultant corrections.
    void OnTrimSetByHand();
    void UpdateResultantCorrection(int shortTerm, int longTerm, int resultant) const;

    TVark_v4* modelV4_ = nullptr;
    std::unique_ptr<TOrganised1WireTransmission> obdSequencer_;
    std::vector<TAVirtualVarkParamHandler*> trimsWatched_;
};
