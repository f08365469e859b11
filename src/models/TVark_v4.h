#pragma once

#include "Bytes.h"
#include "TAKontrolerVark_v4.h"
#include "TVark_v3.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class TAnswerDecoderV2;
class TOrganised1WireTransmission;
class TVVAdapterOBDPacket;
class TVVAdapterOBDPacketPobierzUsterki;

/// The model of a generation-4 controller: the generation-3 model with the OBD adapter that
/// hangs behind the controller (its standing requests and identity), the car's OBD values and
/// the controller's fuel trims in a live block of 81 bytes, the correction-map settings, the
/// enleanment settings and the bank of each gas injector in a settings image of 1346 bytes,
/// six gas-level sensor types and one injector type more.
class TVark_v4 : public TVark_v3 {
public:
    /// The OBD correction map: at most this many cells per bank.
    static constexpr std::size_t kObdMapCells = 240;

    /// The port may be empty (an offline model).
    TVark_v4(std::shared_ptr<TVirtualVarkCommPort> port, const std::string& languageFile);
    ~TVark_v4() override;

    /// Creates the generation-4 logic when the model owns none yet, then initialises as
    /// generation 3 does, and keeps the typed pointer to the logic.
    void Initialize(TInicjalizatorWersji* initialiser) override;
    /// As generation 2 does, then a due pause of the model's own one-wire run ends.
    void Process() override;
    /// As generation 2 does, and the model's own one-wire run has ended.
    [[nodiscard]] bool IsAtRest() override;
    /// The generation-2 image, then the bits and bytes generation 4 adds. A payload shorter
    /// than the generation-4 image changes nothing and gives false.
    [[nodiscard]] bool DecodeSettingsImage(const TBytes& payload) override;
    /// The generation-2 block, then the generation-4 values. The car's OBD values count only
    /// while byte 69 says the OBD link is active; otherwise the trims read 0 %, the speed and
    /// the number of trouble codes 0, and the MIL status keeps its last value.
    void DecodeLiveData(const TBytes& payload) override;

    /// Does nothing.
    virtual void ReservedHandler();
    /// Does nothing; subscribed to the clear-adaptation request.
    virtual void OnCommand79Answer();
    /// Stores an OBD correction-map frame: six axis bytes (lowest, highest and step of rpm,
    /// then of pressure), then the cells of bank 1 and bank 2. A frame with a zero step, a
    /// reversed range, more cells than a bank holds or fewer bytes than its axes call for is
    /// rejected whole: nothing changes and the result is false.
    [[nodiscard]] virtual bool DecodeObdCorrectionMap(const TBytes& frame);
    /// The adapter identity answer into 2110 to 2112; a failed request or an answer of fewer
    /// than three bytes sets all three to 0.
    virtual void OnObdAdapterIdentityAnswer();

    /// The generation-4 logic, or none when the model's logic is of an older generation.
    [[nodiscard]] TAKontrolerVark_v4* GetKontrolerVark_v4() const { return logicV4_; }
    /// The write request of a generation-4 command (70 to 81, 83); none for other commands.
    [[nodiscard]] std::shared_ptr<TVVTransmissionCombinedPacket_v2>
    GetWriteRequestV4(std::uint8_t command) const;

    // The standing adapter requests.
    [[nodiscard]] const std::shared_ptr<TVVAdapterOBDPacket>& GetClearCodesPacket() const {
        return clearCodes_;
    }
    [[nodiscard]] const std::shared_ptr<TVVAdapterOBDPacketPobierzUsterki>& GetStoredCodesPacket() const {
        return storedCodes_;
    }
    [[nodiscard]] const std::shared_ptr<TVVAdapterOBDPacketPobierzUsterki>& GetPendingCodesPacket() const {
        return pendingCodes_;
    }
    [[nodiscard]] const std::shared_ptr<TVVAdapterOBDPacket>& GetFreezeFrameTemplatePacket() const {
        return freezeFrameTemplate_;
    }
    [[nodiscard]] const std::shared_ptr<TVVAdapterOBDPacketPobierzUsterki>& GetSessionOpenPacket() const {
        return sessionOpen_;
    }
    [[nodiscard]] const std::shared_ptr<TVVAdapterOBDPacketPobierzUsterki>& GetSessionClosePacket() const {
        return sessionClose_;
    }
    [[nodiscard]] const std::shared_ptr<TVVAdapterOBDPacket>& GetIdentityPacket() const { return identity_; }
    [[nodiscard]] const std::shared_ptr<TVVAdapterOBDPacket>& GetWakeUpPacket() const { return wakeUp_; }
    [[nodiscard]] const std::shared_ptr<TVVAdapterOBDPacket>& GetSearchPacket() const { return search_; }
    [[nodiscard]] const std::shared_ptr<TVVAdapterOBDPacket>& GetOwnWakeUpPacket() const {
        return ownWakeUp_;
    }
    [[nodiscard]] const std::shared_ptr<TVVAdapterOBDPacket>& GetFirmwareUpdatePacket() const {
        return firmwareUpdate_;
    }

    /// The model's own one-wire run: session open, two wake-ups by search request, the
    /// firmware-update request, no session close.
    [[nodiscard]] TOrganised1WireTransmission& GetOwnSequencer() const { return *ownSequencer_; }

protected:
    /// The car's OBD values of a live block whose trouble-code byte is at `codesByte`, followed
    /// by the four trims (bank 1 short and long term, bank 2 short and long term) and the two
    /// bytes of the rpm. Without an active OBD link nothing the car said counts: the trims and
    /// both resultant corrections read 0 %, the rpm and the number of codes 0, and the MIL
    /// status keeps its last value. True when the car's values were taken; the caller then
    /// sets the resultant corrections.
    bool StoreObdLiveValues(const TBytes& payload, std::size_t codesByte, bool active);
    /// The controller-side face of a number the model must have; raises `Exception` otherwise.
    [[nodiscard]] TVirtualVarkHardParameter& RequiredParam(int number) const;

private:
    void ExtendInheritedParams();
    void CreateWriteRequests();
    void CreateAdapterRequests();
    void BuildParamsV4();
    void LengthenAnswers();
    void RebuildAllSettingsWrite();
    void FillWriteRequests();
    void DecodeObdLiveValues(const TBytes& payload);

    std::map<std::uint8_t, std::shared_ptr<TVVTransmissionCombinedPacket_v2>> writeRequests_;
    std::shared_ptr<TVVAdapterOBDPacket> clearCodes_;
    std::shared_ptr<TVVAdapterOBDPacketPobierzUsterki> storedCodes_;
    std::shared_ptr<TVVAdapterOBDPacketPobierzUsterki> pendingCodes_;
    std::shared_ptr<TVVAdapterOBDPacket> freezeFrameTemplate_;
    std::shared_ptr<TVVAdapterOBDPacketPobierzUsterki> sessionOpen_;
    std::shared_ptr<TVVAdapterOBDPacketPobierzUsterki> sessionClose_;
    std::shared_ptr<TVVAdapterOBDPacket> identity_;
    std::shared_ptr<TVVAdapterOBDPacket> wakeUp_;
    std::shared_ptr<TVVAdapterOBDPacket> search_;
    std::shared_ptr<TVVAdapterOBDPacket> ownWakeUp_;
    std::shared_ptr<TVVAdapterOBDPacket> firmwareUpdate_;
    std::unique_ptr<TOrganised1WireTransmission> ownSequencer_;
    std::unique_ptr<TAnswerDecoderV2> settingsDecoderV4_;
    std::unique_ptr<TAnswerDecoderV2> liveDecoderV4_;
    // Not owned: the generation-2 model owns the logic.
    TAKontrolerVark_v4* logicV4_ = nullptr;
};

/// The creator that generation-4 models use; an empty one restores "none set".
void SetKontrolerVark_v4Creator(TKontrolerVark_v2Creator creator);
/// The creator set last; empty until one is set.
[[nodiscard]] const TKontrolerVark_v2Creator& GetKontrolerVark_v4Creator();
