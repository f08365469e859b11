#pragma once

#include "CommandTableV2.h"
#include "TVark_v4.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TVVTransmissionCombinedPacket;

/// The model of a generation-5 controller: the generation-4 model with the adaptation
/// switch-on threshold (730, written by its own command and by the write-all-settings
/// request as the last byte of a settings image of 1347 bytes), its greyed display twin
/// (731), the OBD open-loop flag of the live block (686), two injector types, one
/// reducer-temperature sensor type and two gas-level sensor types more.
class TVark_v5 : public TVark_v4 {
public:
    /// The port may be empty (an offline model).
    TVark_v5(std::shared_ptr<TVirtualVarkCommPort> port, const std::string& languageFile);
    ~TVark_v5() override;

    /// Creates the generation-5 logic when the model owns none yet, then initialises as
    /// generation 4 does.
    void Initialize(TInicjalizatorWersji* initialiser) override;
    /// The generation-4 image, then the threshold. An image shorter than 1347 bytes changes
    /// nothing and gives false.
    [[nodiscard]] bool DecodeSettingsImage(const TBytes& payload) override;
    /// The generation-4 block, then the open-loop flag.
    void DecodeLiveData(const TBytes& payload) override;

    /// The write request of a command that generation 5 or later adds; none for another.
    [[nodiscard]] std::shared_ptr<TVVTransmissionCombinedPacket_v2>
    GetWriteRequest(std::uint8_t command) const;

protected:
    /// Builds the object of a row whose converter the table builder does not make.
    using TOwnConverter = std::function<std::shared_ptr<TVirtualVarkInternalParam>(
        const TParamRowV2& row, std::shared_ptr<TVVTransmissionCombinedPacket> request)>;

    /// Sets parameter 1 to the generation and adds a generation's codes and options to the
    /// parameters it extends.
    void ExtendInheritedParams(double generation, const std::vector<TParamAdditionRow>& additions);
    /// A write request of the main queue that passes the write gate, holding its start and
    /// command bytes; the caller fills and finishes it.
    TVVTransmissionCombinedPacket_v2& AddWriteRequest(std::uint8_t command);
    /// Fills a request made by `AddWriteRequest` and finishes it.
    void FinishWriteRequest(std::uint8_t command, const std::vector<TRequestItemV2>& layout);
    /// Creates, registers and sets up the rows in their order; `own` builds the rows it
    /// knows (it gives none for the others).
    void RegisterRows(const std::vector<TParamRowV2>& rows, const TOwnConverter& own = {});
    /// Replaces the data of the write-all-settings request.
    void RebuildAllSettingsWrite(const std::vector<TRequestItemV2>& layout);
    /// The expected answer length of every request that carries the settings image.
    void SetSettingsImageLength(std::size_t length);
    /// A decoder of one answer for the rows that read from it; raises `Exception` when the
    /// rows read past the answer's expected length.
    [[nodiscard]] std::unique_ptr<TAnswerDecoderV2>
    MakeDecoder(TAnswerV2 answer, const std::vector<TParamRowV2>& rows, std::size_t answerLength);

private:
    std::map<std::uint8_t, std::shared_ptr<TVVTransmissionCombinedPacket_v2>> writeRequests_;
    std::unique_ptr<TAnswerDecoderV2> settingsDecoderV5_;
    std::unique_ptr<TAnswerDecoderV2> liveDecoderV5_;
};

/// The creator that generation-5 models use; an empty one restores "none set".
void SetKontrolerVark_v5Creator(TKontrolerVark_v2Creator creator);
/// The creator set last; empty until one is set.
[[nodiscard]] const TKontrolerVark_v2Creator& GetKontrolerVark_v5Creator();
