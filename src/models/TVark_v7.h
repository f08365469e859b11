#pragma once

#include "Bytes.h"
#include "TAKontrolerVark_v7.h"
#include "TAVark_v7.h"
#include "TVark_v6.h"
#include "TableRowV2.h"

#include <memory>
#include <string>
#include <vector>

class TAnswerDecoderV2;
class TVVPar_template3DMap;

/// The model of a generation-7 controller: the generation-6 model with the UVO II adaptation,
/// the petrol and gas maps that the controller learns and streams four cells at a time in
/// the live block, the adaptation lock map and its limits, reducer gas-pressure emptying,
/// Wankel engines, camshaft pulses, the OBD adaptation options and limp-home start counting.
/// The settings image grows to 1429 bytes; the live block of 80 bytes is decoded whole here.
class TVark_v7 : public TVark_v6, public TAVark_v7 {
public:
    using TBase = TVark_v6;

    /// The port may be empty (an offline model).
    TVark_v7(std::shared_ptr<TVirtualVarkCommPort> port, const std::string& languageFile);
    ~TVark_v7() override;

    /// Creates the generation-7 logic when the model owns none yet, then initialises as the
    /// generation before does, and keeps the typed pointer to the logic.
    void Initialize(TInicjalizatorWersji* initialiser) override;
    /// The factory-settings request; with the link up and outside update-only mode, both
    /// learned maps are cleared once the controller has restored its factory settings, ahead
    /// of the map reads that follow. A refused or failed restore clears nothing.
    [[nodiscard]] bool RestoreFactorySettings() override;
    /// The inherited image, then the generation-7 bytes. An image shorter than the
    /// generation-7 image changes nothing and gives false.
    [[nodiscard]] bool DecodeSettingsImage(const TBytes& payload) override;
    /// The whole generation-7 block: bytes 0 to 55 as generation 2 lays them out, the chunk
    /// of both learned maps, the OBD section (whose car values count only while byte 67 says
    /// the OBD link is active) and the controller's trims. A shorter block changes nothing.
    void DecodeLiveData(const TBytes& payload) override;
    /// The OBD activity flag is kept too: the OBD values are decoded by it.
    void NarrowLiveDecoding(const std::vector<int>& numbers) override;

    // Answer handlers of the generation-7 reads; an answer shorter than expected is ignored.
    virtual void OnGasMap3DAnswer();
    virtual void OnPetrolMap3DAnswer();
    virtual void OnRpmCorrectionMapAnswer();
    virtual void OnAdaptationLockMapAnswer();
    virtual void OnAdaptationMapLimitsAnswer();
    virtual void OnEmergencyStartCountAnswer();
    virtual void OnLedThresholdsAnswer();

    /// Both resultant OBD corrections from the trims now held, by the reverse switch 1336.
    void UpdateResultantCorrections();

    /// The generation-7 logic, or none when the model's logic is of an older generation.
    [[nodiscard]] TAKontrolerVark_v7* GetKontrolerVark_v7() const { return logicV7_; }
    /// A request that generation 7 adds, by command and sub-command; none for another.
    [[nodiscard]] std::shared_ptr<TVVTransmissionCombinedPacket_v2>
    GetRequestV7(const TOwnRequestV2& id) const;
    /// The limp-home start-count reset (command 106, sub-command 1).
    [[nodiscard]] std::shared_ptr<TVVTransmissionCombinedPacket_v2> GetEmergencyStartResetRequest() const override {
        return GetRequestV7({106, 1});
    }
    [[nodiscard]] TVVPar_template3DMap& GetPetrolMap3D() const { return *petrolMap_; }
    [[nodiscard]] TVVPar_template3DMap& GetGasMap3D() const { return *gasMap_; }

protected:
    /// The status flags that the top bits of live byte 56 carry for both learned maps.
    virtual void DecodeChunkStatus(std::uint8_t header);
    /// Answer bytes [first, first + count) into the parameter's bytes from 0.
    void StoreBytes(int number, const TBytes& payload, std::size_t first, std::size_t count);

private:
    struct TRequestSlotV7 {
        TOwnRequestV2 id;
        std::shared_ptr<TVVTransmissionCombinedPacket_v2> packet;
        std::size_t answerPayloadLength = 0;
    };

    void CreateRequestsV7();
    void BuildParamsV7();
    void LengthenLiveAnswers();
    void ExtendAllSettingsWrite();
    void RebuildAdaptationFlagsWrite();
    void FillRequestsV7();
    void BuildDecodersV7();
    void DecodeMapChunk(const TBytes& payload);
    void DecodeObdLiveValuesV7(const TBytes& payload);
    /// The answer of a generation-7 read, or none when it is shorter than expected.
    [[nodiscard]] bool TakeAnswer(const TOwnRequestV2& id, TBytes& payload) const;
    /// The factory settings answered: the map clears that the restore asked for.
    void OnFactorySettingsRestored();

    std::vector<TRequestSlotV7> requestsV7_;
    std::shared_ptr<TVVPar_template3DMap> petrolMap_;
    std::shared_ptr<TVVPar_template3DMap> gasMap_;
    std::unique_ptr<TAnswerDecoderV2> settingsDecoderV7_;
    std::unique_ptr<TAnswerDecoderV2> liveDecoderV7_;
    // A restore in progress clears the learned maps once it succeeded.
    bool clearMapsOnRestore_ = false;
    // Not owned: the generation-2 model owns the logic.
    TAKontrolerVark_v7* logicV7_ = nullptr;
};

/// The creator that generation-7 models use; an empty one restores "none set".
void SetKontrolerVark_v7Creator(TKontrolerVark_v2Creator creator);
/// The creator set last; empty until one is set.
[[nodiscard]] const TKontrolerVark_v2Creator& GetKontrolerVark_v7Creator();
