#pragma once

#include "TAKontrolerVark_v4.h"
#include "TKontrolerVark_v3.h"
#include "TOrganised1WireTransmission.h"
#include "TVirtualVarkCommPortSocket.h"
#include "TVirtualVarkEvent.h"
#include "TVirtualVarkTimeCounter.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class TAVirtualVarkParamHandler;
class TOBD_PID;
class TVVAdapterOBDPacketPobierzRamkeZamrozona;
class TVVAdapterOBDPacketPobierzUsterki;
class TVark_v4;

/// The controller logic of a generation-4 controller: the generation-3 logic with the rules,
/// presets and factory defaults of the parameters generation 4 adds, the axes of the OBD
/// correction map, which the controller keeps as two address tables, and everything that
/// goes to the OBD adapter behind the controller: trouble codes, freeze frames, the
/// adapter's search and session, and its firmware update in 272-byte segments.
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
    /// adaptation does not stay on in a controller that is not calibrated (each writes only
    /// when the value differs); then the adapter's work: the main queue while the adapter is
    /// asked into its update mode, the search's resend and time limit, and one step of the
    /// segment transfer.
    void Process() override;
    /// As generation 2 does, and no adapter search, session, update or OBD run is under way.
    [[nodiscard]] bool IsAtRest() override;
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

    // OBD reading (TKontrolerVark_v4Obd.cpp).
    [[nodiscard]] bool ReadObdTroubleCodes() override;
    [[nodiscard]] bool ClearObdTroubleCodes() override;
    /// False when the last run did not complete or the stored-codes request did not succeed.
    [[nodiscard]] bool GetStoredObdCodes(std::vector<std::string>& codes) override;
    [[nodiscard]] bool GetPendingObdCodes(std::vector<std::string>& codes) override;
    [[nodiscard]] std::string GetObdCodesSourceText() override;
    /// Discovers the frames by their supported-PID bitmaps, then reads every PID announced,
    /// frame by frame, one request at a time; `OnObdFreezeFramesRead` tells the end.
    [[nodiscard]] bool ReadObdFreezeFrames() override;
    void CancelObdRequest() override;
    [[nodiscard]] bool IsObdRequestRunning() override { return freezeRunning_; }
    [[nodiscard]] bool IsObdFreezeFrameRead() override { return freezeSucceeded_; }
    [[nodiscard]] const std::vector<std::vector<std::shared_ptr<TOBD_PID>>>&
    GetObdFreezeFrames() const override {
        return obdFreezeFrames_;
    }

    // The adapter's search, session and firmware update (TKontrolerVark_v4Adapter.cpp).
    /// With the ignition on, opens the session and asks every 5 s whether an adapter answers,
    /// for at most 35 s; a new search starts both times anew. Off ends the search or session.
    [[nodiscard]] bool SearchAdapter(bool on) override;
    [[nodiscard]] bool IsAdapterFound() override { return adapterFound_; }
    /// A search runs, the found adapter's identity is being read, or the session-close went
    /// out in this processing step.
    [[nodiscard]] bool IsAdapterSessionOpen() override;
    /// Refuses, touching nothing, an empty image or one that is not whole 272-byte segments,
    /// and refuses without a firmware port, a connection, or while an update runs. Otherwise
    /// closes the gas valve, lets the queue drain (for a bounded time: when it does not, the
    /// update ends as failed), asks the adapter into its update mode and sends the segments
    /// once it says it is ready. Any call clears the previous update's success.
    [[nodiscard]] bool StartAdapterUpdate(TBytes image) override;
    [[nodiscard]] bool IsAdapterUpdateRunning() override { return updateRequest_ || transferRunning_; }
    [[nodiscard]] bool IsAdapterUpdateFinished() override { return !IsAdapterUpdateRunning(); }
    [[nodiscard]] bool IsAdapterUpdateSucceeded() override { return updateSucceeded_; }
    [[nodiscard]] double GetAdapterUpdateProgress() override;
    void AbortAdapterUpdate() override;

    /// The handler of the model's own run that asks the adapter into its update mode.
    virtual void OnAdapterBootloaderReply();
    /// Builds the segment frame's description and starts the segment transfer.
    virtual void SendAdapterBootCommand();
    /// Ends an update whose segment transfer cannot start.
    virtual void CancelAdapterUpdate();
    virtual void StartAdapterTransfer(const TOpisSposobuTransmisji1Wire& description);
    /// One step of the segment transfer: sends a segment on a ready channel once the step
    /// period has passed, or takes one channel's answer.
    virtual void StepAdapterTransfer();
    /// Ends the segment transfer and gives the queues back their traffic.
    virtual void FinishAdapterTransfer();
    virtual void OnAdapterAnswered();
    virtual void OnAdapterNotAnswered();
    /// Ends a search or session that is open: the session-close goes out.
    virtual void EndAdapterSession();

    /// The sequencer of the OBD reads; none before the model is attached.
    [[nodiscard]] TOrganised1WireTransmission* GetObdSequencer() const { return obdSequencer_.get(); }

    /// Fired when a trouble-code run (read or clear) ends, whatever its outcome.
    TVirtualVarkEvent OnObdCodesRead;
    /// Fired when a freeze-frame read ends: read, failed or cancelled.
    TVirtualVarkEvent OnObdFreezeFramesRead;

    /// The adapter's time limits and the segment transfer's pacing and tolerance.
    static constexpr double kSearchResendSeconds = 5.0;
    static constexpr double kSearchTimeoutSeconds = 35.0;
    static constexpr std::size_t kSegmentSize = 272;
    static constexpr std::int32_t kStepPeriodMs = 1100;
    static constexpr std::int32_t kSegmentExtraAnswerMs = 700;
    static constexpr TMillis kSettleBeforeUpdateMs = 500;
    static constexpr TMillis kSettleAfterTransferMs = 100;
    static constexpr std::int32_t kFailuresToleratedOnA = 8;
    static constexpr std::int32_t kFailuresToleratedOnB = 4;
    /// Freeze frames a car's control unit can keep.
    static constexpr std::size_t kFreezeFrameSlots = 50;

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
    /// A trim set by hand (not one decoded) recomputes both resultant corrections.
    virtual void OnTrimSetByHand();

private:
    void SetAxis(int table, std::vector<double> axis, std::size_t points, double upperEnd,
                 double entriesPerUnit);
    [[nodiscard]] std::vector<double> GetAxis(int table, std::size_t points, double unitsPerEntry) const;
    void UpdateResultantCorrection(int shortTerm, int longTerm, int resultant) const;

    // OBD reading.
    [[nodiscard]] bool CanUseAdapter() const;
    [[nodiscard]] bool IsCodesRunComplete() const;
    [[nodiscard]] bool CodesOf(const TVVAdapterOBDPacketPobierzUsterki* request,
                               std::vector<std::string>& codes) const;
    [[nodiscard]] bool StartCodesRun(bool clearFirst);
    void FireObdCodesRead() { OnObdCodesRead.Fire(); }
    [[nodiscard]] std::shared_ptr<TVVAdapterOBDPacketPobierzRamkeZamrozona>
    MakeFreezeFrameRequest(std::uint32_t pid, std::uint32_t frame, void (TKontrolerVark_v4::*handler)());
    void OnFreezeFrameBitmapAnswer();
    void BuildFreezeFramePidLists();
    void ReadNextFreezeFramePid();
    void CompleteFreezeFrameRead() { EndFreezeFrameRead(true); }
    void FailFreezeFrameRead() { EndFreezeFrameRead(false); }
    void EndFreezeFrameRead(bool succeeded);
    void ForgetFreezeFrameRequests();

    // The adapter.
    void OnAdapterIdentityDone();
    /// The search's part of every processing step: resend, time limit, ignition off.
    void ProcessAdapterSearch();
    void EnqueueSessionClose() const;
    /// Runs the port for this long, the link watchdog reset at both ends.
    void Settle(TMillis ms);

    struct TChannel {
        std::unique_ptr<TVirtualVarkCommPortSocket> socket;
        std::uint8_t state = 4;
        TBytes segment;
        /// The other channel's outcomes while this channel's frame was out: each segment
        /// and whether it was acknowledged.
        std::vector<std::pair<TBytes, bool>> overlapped;
    };
    enum : std::uint8_t { kReady = 1, kWaiting = 2, kAcknowledged = 3, kStopped = 4 };
    /// Takes the answer of a channel whose exchange is over; false while it still runs.
    [[nodiscard]] bool TakeChannelAnswer(TChannel& channel, TChannel& other, std::int32_t failuresTolerated);
    void Resend(const TBytes& segment);

    TVark_v4* modelV4_ = nullptr;
    std::unique_ptr<TOrganised1WireTransmission> obdSequencer_;
    std::vector<TAVirtualVarkParamHandler*> trimsWatched_;

    // The adapter update and its segment transfer.
    bool updateRequest_ = false;
    bool transferRunning_ = false;
    bool transferActive_ = false;
    bool updateSucceeded_ = false;
    std::int32_t segmentCount_ = 0;
    std::int32_t segmentsSent_ = 0;
    TOpisSposobuTransmisji1Wire transfer_{kStepPeriodMs, kSegmentExtraAnswerMs, {}, {}, {}, {}};
    std::deque<TBytes> segments_;
    TVirtualVarkTimeCounter pacing_;
    TChannel channelA_;
    TChannel channelB_;
    std::int32_t consecutiveFailures_ = 0;

    // The search and session.
    bool sessionSettled_ = false;
    bool identityPending_ = false;
    TVirtualVarkTimeCounter resend_;
    TVirtualVarkTimeCounter searchTimeout_;
    bool searching_ = false;
    bool adapterFound_ = false;

    // The freeze-frame read.
    bool freezeRunning_ = false;
    bool freezeSucceeded_ = false;
    bool cancelRequested_ = false;
    std::uint32_t frameIndex_ = 0;
    std::uint32_t rangeIndex_ = 0;
    std::vector<std::vector<std::shared_ptr<TVVAdapterOBDPacketPobierzRamkeZamrozona>>> bitmapRequests_;
    std::shared_ptr<TVVAdapterOBDPacketPobierzRamkeZamrozona> currentPidRequest_;
    std::shared_ptr<TVVAdapterOBDPacketPobierzRamkeZamrozona> previousPidRequest_;
    std::uint32_t pidFrameIndex_ = 0;
    std::uint32_t pidIndex_ = 0;
    std::vector<std::vector<std::shared_ptr<TOBD_PID>>> obdFreezeFrames_;
};
