#pragma once

#include "Bytes.h"
#include "TAKontrolerVark_v8.h"
#include "TVark_v7.h"
#include "TableRowV2.h"

#include <memory>
#include <string>
#include <vector>

class TAnswerDecoderV2;

/// The model of a generation-8 controller: the generation-7 model with the UVO II open-loop
/// correction map and lambda threshold, the pressure correction map, the manifold pressure of
/// the calibration, hot start, the gas injection-time limit, the option flags, and the
/// injector characteristics the controller holds. The settings image grows to 1567 bytes.
class TVark_v8 : public TVark_v7 {
public:
    using TBase = TVark_v7;

    /// The port may be empty (an offline model).
    TVark_v8(std::shared_ptr<TVirtualVarkCommPort> port, const std::string& languageFile);
    ~TVark_v8() override;

    /// Creates the generation-8 logic when the model owns none yet, then initialises as the
    /// generation before does, and keeps the typed pointer to the logic.
    void Initialize(TInicjalizatorWersji* initialiser) override;
    /// The inherited language change, then the translated texts of injector types 0 and 27.
    void SetLanguageFile(const std::string& fileName) override;
    /// The inherited image, then the generation-8 bytes. An image shorter than the
    /// generation-8 image changes nothing and gives false.
    [[nodiscard]] bool DecodeSettingsImage(const TBytes& payload) override;
    /// The generation-7 block, then the generation-8 status bits.
    void DecodeLiveData(const TBytes& payload) override;

    // Answer handlers of the generation-8 reads; an answer shorter than expected is ignored.
    virtual void OnLambdaThresholdAnswer();
    virtual void OnInjectorCharacteristicsAnswer();
    virtual void OnOpenLoopCorrectionMapAnswer();
    virtual void OnOptionFlagsAnswer();

    /// The generation-8 logic, or none when the model's logic is of an older generation.
    [[nodiscard]] TAKontrolerVark_v8* GetKontrolerVark_v8() const { return logicV8_; }
    /// A request that generation 8 adds, by command; none for another.
    [[nodiscard]] std::shared_ptr<TVVTransmissionCombinedPacket_v2> GetRequestV8(std::uint8_t command) const;

protected:
    /// Byte 56 of the live block: from generation 8 on, bit 0x02 set says the top bit carries
    /// the adaptation assistant instead of a map status.
    void DecodeChunkStatus(std::uint8_t header) override;
    /// A later generation answers a generation-8 read with more bytes: the request and the
    /// answer handler's length test both expect this many from then on.
    void SetAnswerLengthV8(std::uint8_t command, std::size_t length);

private:
    struct TRequestSlotV8 {
        std::uint8_t command = 0;
        std::shared_ptr<TVVTransmissionCombinedPacket_v2> packet;
        std::size_t answerPayloadLength = 0;
    };

    void CreateRequestsV8();
    void BuildParamsV8();
    void ChangeInjectorTypes();
    void ChangeInheritedRequests();
    void FillRequestsV8();
    /// The answer of a generation-8 read, or none when it is shorter than expected.
    [[nodiscard]] bool TakeAnswerV8(std::uint8_t command, TBytes& payload) const;
    void StoreOptionFlags(std::uint8_t flags);

    std::vector<TRequestSlotV8> requestsV8_;
    std::unique_ptr<TAnswerDecoderV2> settingsDecoderV8_;
    std::unique_ptr<TAnswerDecoderV2> liveDecoderV8_;
    // Not owned: the generation-2 model owns the logic.
    TAKontrolerVark_v8* logicV8_ = nullptr;
};

/// The creator that generation-8 models use; an empty one restores "none set".
void SetKontrolerVark_v8Creator(TKontrolerVark_v2Creator creator);
/// The creator set last; empty until one is set.
[[nodiscard]] const TKontrolerVark_v2Creator& GetKontrolerVark_v8Creator();
