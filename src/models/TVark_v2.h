#pragma once

#include "Bytes.h"
#include "Clock.h"
#include "CommandTableV2.h"
#include "TAKontrolerVark_v2.h"
#include "TAVark_v2.h"
#include "THeldSettingsImage.h"
#include "TVirtualVarkBase.h"
#include "TableRowV2.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TAVirtualVarkScalarParam;

class TAnswerDecoderV2;
class TSerializacjaDanych;
class TVVInstrukcjaIOS;
class TVVPar_template4ByteParam;
class TVVTransmissionCombinedPacket_v2;
class TVirtualVarkCommPortSocket;
class TVirtualVarkHardParameter;
class TVirtualVarkTransmissionQueue_v2;

/// The model of a generation-2 controller, and the base of every later generation's model.
/// It owns what makes the controller talk: the write-gated main queue, a second queue of 20
/// channels that carries only the live-data read, one request object per request of the
/// generation, the numbered parameters and commands of its table (and the five working-time
/// counters that only feed them), and its controller logic, which it creates through the
/// creator hook of `TAKontrolerVark_v2` when it is initialised.
///
/// Without a creator set the model has no logic: it then processes, reads and writes as far
/// as that allows (the write gate stays closed), and the operations that only the logic can
/// answer report failure.
///
/// Calling order: construct, `Initialize` once, `Connect` when the controller has been
/// recognised, `Process` every tick and `RequestLiveData` when the live read is due,
/// `Disconnect` at the end.
class TVark_v2 : public TVirtualVarkBase, public TAVark_v2 {
public:
    /// One request object with the row of the command table it was made from.
    struct TRequestSlot {
        const TRequestV2* spec = nullptr;
        std::shared_ptr<TVVTransmissionCombinedPacket_v2> packet;
    };
    /// How the last blocking wait (settings read, factory settings, synchronous live read)
    /// ended, for the caller that reports a failure.
    enum class TWaitOutcome {
        Answered,     ///< the request's answer arrived during the wait
        NoLink,       ///< the model has no link: nothing was sent
        QueueBlocked, ///< the main queue is blocked: the request could not go, nothing was sent
        Failed,       ///< the request failed or was refused
        TimedOut,     ///< no outcome within the request's bound
    };
    /// Time allowed beyond the computed bound of a blocking wait.
    static constexpr TMillis kWaitMargin = 1000;

    static constexpr std::uint8_t kStartByte = 0xF0;
    static constexpr int kSecondQueueChannels = 20;
    static constexpr std::size_t kSettingsImageLength = 1021;
    static constexpr std::size_t kLiveBlockLength = 68;
    static constexpr std::size_t kBootloaderInfoLength = 15;
    /// The text that opens demo settings, in a short-string field of this width.
    static constexpr const char* kDemoHeader = "UstawieniaDemo_v2";
    static constexpr std::uint8_t kDemoHeaderWidth = 30;

    /// The port may be empty (an offline model).
    TVark_v2(std::shared_ptr<TVirtualVarkCommPort> port, const std::string& languageFile);
    ~TVark_v2() override;

    /// The link is up; the one answer for the model interface and the generation-2 face.
    [[nodiscard]] bool IsConnected() override;
    /// Takes both queues off their channels and fails every waiting packet (their writes
    /// roll back), clears the logic's firmware-update flag, then disconnects as the base does.
    [[nodiscard]] TFailed Disconnect() override;
    /// The base's refresh, then the logic's step.
    void RefreshAllParams() override;
    /// Both queues, then the parameter cycle, then the logic's step: answers taken in this
    /// tick are converted in the same tick.
    void Process() override;
    /// The link is down, neither queue holds a packet, the parameter cycle is settled and the
    /// logic rests: further steps would change nothing until something happens.
    [[nodiscard]] virtual bool IsAtRest();
    /// Applies the language, creates and attaches the logic, attaches the parameters and,
    /// with the link down, has the logic show the offline identity.
    void Initialize(TInicjalizatorWersji* initialiser) override;
    /// The base's language change; the fixed sensor names of option 1 of 161 and 162 are set
    /// before the language-changed event fires.
    void SetLanguageFile(const std::string& fileName) override;
    /// Reads the settings image, blocking until this read (and what was queued before it)
    /// has ended or its bound has passed; the wait sleeps on the port between steps. True
    /// only when the image arrived in answer to this read; false after a failed, refused or
    /// timed-out read, and at once, sending nothing, without a link or on a blocked main
    /// queue (`GetLastWaitOutcome` says which). A failure leaves every parameter as it was.
    [[nodiscard]] bool ReadSettings() override;
    /// Queues the live-data read on the second queue; false, queuing nothing, while the main
    /// queue is busy, a firmware update runs, the link is down or a live read already waits
    /// to be written.
    [[nodiscard]] bool RequestLiveData() override;
    /// Restores the factory settings, blocking as `ReadSettings` does. False without traffic
    /// in update-only mode; otherwise true only when the factory image arrived in answer
    /// (before writing is allowed the write gate fails the request).
    [[nodiscard]] bool RestoreFactorySettings() override;
    /// The base's reading of settings records, then, with the link up and only when the
    /// records loaded, the logic sends all settings. The result is the base's.
    [[nodiscard]] bool LoadParams(TSerializacjaDanych& in) override;

    // Answer handlers, each on the succeeded event of one request.
    virtual void OnFactorySettingsAnswer();
    virtual void OnSettingsAnswer();
    virtual void OnCalibrationAbortAnswer();
    /// The decoder of the settings image (the answer of the settings read, the factory
    /// settings and the calibration abort): sets the section starts and stores every byte
    /// and bit of the image into the parameters that read it. A payload shorter than the
    /// settings-read answer changes nothing and gives false; bytes past it are ignored.
    [[nodiscard]] virtual bool DecodeSettingsImage(const TBytes& payload);
    virtual void OnLiveDataAnswer();
    virtual void OnLiveDataQueuedAnswer();
    /// The decoder of the live block: stores its bytes and bits into the live parameters. A
    /// payload shorter than the live-data answer changes nothing; bytes past it are ignored.
    virtual void DecodeLiveData(const TBytes& payload);
    /// For good, the live blocks that follow store the bytes and bits of these parameters
    /// only, and of those the model's own decoding reads back; every other parameter keeps
    /// what it holds. For a model of its own that follows a few signals through a long
    /// recording, where a whole block would reach a few hundred parameters per record: such a
    /// model is never shown or connected. A model with a port is left decoding in full.
    virtual void NarrowLiveDecoding(const std::vector<int>& numbers);
    /// Only a payload of exactly 15 bytes is taken: bytes 0 to 13 fill the bootloader
    /// information parameters.
    virtual void OnBootloaderInfoAnswer();
    /// The two queues only.
    virtual void ProcessQueues();
    /// While a firmware update runs, reads the live data synchronously on the second queue,
    /// moving bytes and bounded as `ReadSettings` is; in every case answers the logic's
    /// `IsLiveDataUpdated` (false without logic).
    [[nodiscard]] virtual bool PollLiveDataSync();
    [[nodiscard]] TWaitOutcome GetLastWaitOutcome() const { return lastWaitOutcome_; }
    /// The settings file, written by the logic. Raises `Exception` without logic, so that no
    /// empty file is taken for a saved one.
    virtual void SaveSettings(TSerializacjaDanych& out);
    /// The settings file, read by the logic; true only when it reports the file loaded.
    [[nodiscard]] virtual bool LoadSettings(TSerializacjaDanych& in);
    /// The demo header (a short string of width 30) and the settings records of the
    /// parameters that the live-data read carries.
    virtual void SaveDemoData(TSerializacjaDanych& out);
    /// False, reading nothing further, unless the stream opens with the demo header; then the
    /// records that follow are loaded as `LoadParams` loads them, and the result is its.
    [[nodiscard]] virtual bool LoadDemoData(TSerializacjaDanych& in);

    // The generation-2 face.
    [[nodiscard]] TAKontrolerVark_v2* GetControllerLogic() const override;
    [[nodiscard]] std::shared_ptr<TVVTransmissionCombinedPacket_v2> GetQueuedLiveDataPacket() const override;

    // What the decoders, the request layouts and the logic reach.
    [[nodiscard]] std::uint8_t GetStartByte() const { return startByte_; }
    [[nodiscard]] const std::array<std::int32_t, 8>& GetSectionOffsets() const { return sectionOffsets_; }
    [[nodiscard]] TVirtualVarkTransmissionQueue_v2& GetMainQueue() const { return *mainQueue_; }
    [[nodiscard]] TVirtualVarkTransmissionQueue_v2& GetSecondQueue() const { return *secondQueue_; }
    /// Every request object in command order, the second-queue live-data read first.
    [[nodiscard]] const std::vector<TRequestSlot>& GetRequests() const { return requests_; }
    /// The main-queue request object of a command (and sub-command byte); none when the
    /// generation has no such request.
    [[nodiscard]] std::shared_ptr<TVVTransmissionCombinedPacket_v2>
    GetRequest(const TOwnRequestV2& request) const;
    [[nodiscard]] const std::shared_ptr<TVVTransmissionCombinedPacket_v2>& GetLiveDataPacket() const {
        return liveDataPacket_;
    }
    [[nodiscard]] const std::shared_ptr<TVVTransmissionCombinedPacket_v2>& GetSettingsReadPacket() const {
        return settingsReadPacket_;
    }
    [[nodiscard]] const std::shared_ptr<TVVTransmissionCombinedPacket_v2>& GetFactorySettingsPacket() const {
        return factorySettingsPacket_;
    }
    [[nodiscard]] const std::shared_ptr<TVVTransmissionCombinedPacket_v2>& GetBootloaderInfoPacket() const {
        return bootloaderInfoPacket_;
    }
    [[nodiscard]] const std::shared_ptr<TVVTransmissionCombinedPacket_v2>& GetCalibrationAbortPacket() const {
        return calibrationAbortPacket_;
    }
    // The requests of the auto-calibration, taken from the request table.
    /// Command 0x25: the controller begins its calibration; no data.
    [[nodiscard]] std::shared_ptr<TVVTransmissionCombinedPacket_v2> StartCalibrationPacket() const;
    /// Command 0x05, sub-command 0x00: the calibration-abort request (`GetCalibrationAbortPacket`).
    [[nodiscard]] std::shared_ptr<TVVTransmissionCombinedPacket_v2> AbortCalibrationPacket() const;
    /// Command 0x19: the bytes of 180, 183 and 181, in this order.
    [[nodiscard]] std::shared_ptr<TVVTransmissionCombinedPacket_v2> CalibrationValuesPacket() const;
    /// Command 0x02: the calibration results (106, 180, 181, 182, 107 on generation 2).
    [[nodiscard]] std::shared_ptr<TVVTransmissionCombinedPacket_v2> EndCalibrationPacket() const;
    [[nodiscard]] const std::shared_ptr<TVVTransmissionCombinedPacket_v2>& GetAllSettingsWritePacket() const {
        return allSettingsWritePacket_;
    }
    [[nodiscard]] const std::shared_ptr<TVVInstrukcjaIOS>& GetInfoAreaInstruction() const {
        return infoAreaInstruction_;
    }
    /// The object of a table number, registered or not, available or not; none for a number
    /// the table lacks. The registry hands out the same objects.
    [[nodiscard]] TVirtualVarkInternalParam* GetParamObject(int number) const;
    /// The same object seen as a scalar parameter; none when it is not one.
    [[nodiscard]] TAVirtualVarkScalarParam* GetScalarObject(int number) const;
    /// The controller-side face of a table number (none for a command or a missing number).
    [[nodiscard]] TVirtualVarkHardParameter* GetHardParam(int number) const;
    /// The working-time counter shown by the seconds view 600 + index (index 0 to 4).
    [[nodiscard]] TVVPar_template4ByteParam* GetCounter(int index) const;
    /// The last settings image the controller sent, for the request entries that carry bytes
    /// and bits no parameter owns.
    [[nodiscard]] THeldSettingsImage& GetHeldSettingsImage() const { return *heldImage_; }

protected:
    /// Destroys the controller logic now. A generation whose own packets or parameters the
    /// logic subscribed to calls it first thing in its destructor, so that the logic still
    /// finds them when it unsubscribes.
    void ReleaseControllerLogic();

    /// For the Initialize of a later generation, which creates the logic of its own
    /// generation before this one's Initialize runs: the model owns it from now on. Ignored
    /// when the model owns a logic already.
    void AdoptControllerLogic(std::unique_ptr<TAKontrolerVark_v2> logic);
    /// For a later generation's constructor: the model owns this object of a number that
    /// the registry holds, and `GetParamObject` hands it out. Raises `Exception` for an empty
    /// object or a number the model has already.
    void AddOwnedParam(int number, std::shared_ptr<TVirtualVarkInternalParam> object);
    /// A later generation's decoder of the live block, narrowed with the model's own.
    void AddLiveDecoder(TAnswerDecoderV2& decoder) { liveDecoders_.push_back(&decoder); }
    /// Option 1 of 161 and 162: a fixed sensor name and the translated word.
    void ApplyLanguageTexts() override;

private:
    void CreateRequests();
    void BuildParameters();
    void SubscribeAnswerHandlers();
    void BuildDecoders();
    /// The member that a named request of the command table is kept in; none for the rest.
    std::shared_ptr<TVVTransmissionCombinedPacket_v2>* NamedMember(const std::string& name);
    /// Enqueues the request on the queue and runs the model until the request (and what was
    /// queued before it) has ended or its bound has passed. True when its succeeded event
    /// brought a payload of the expected length during the wait.
    [[nodiscard]] bool RunBlockingRequest(const std::shared_ptr<TVVTransmissionCombinedPacket_v2>& packet,
                                          std::size_t expectedPayload,
                                          TVirtualVarkTransmissionQueue_v2& queue, bool wholeModel);
    void OnBlockingRequestSucceeded();
    void OnBlockingRequestFailed();
    void OnBlockingRequestSent();
    /// One step of a blocking wait: the port, then the model (or only the given queue).
    void StepWhileWaiting(TVirtualVarkTransmissionQueue_v2& queue, bool wholeModel);

    std::uint8_t startByte_ = kStartByte;
    std::array<std::int32_t, 8> sectionOffsets_{};
    // Borrowed view of the base's queue, which the constructor has replaced by a gated one.
    TVirtualVarkTransmissionQueue_v2* mainQueue_ = nullptr;
    // The second queue's channels belong to the model and outlive the queue.
    std::vector<std::unique_ptr<TVirtualVarkCommPortSocket>> secondChannels_;
    std::unique_ptr<TVirtualVarkTransmissionQueue_v2> secondQueue_;

    // Before the requests, whose entries borrow it.
    std::unique_ptr<THeldSettingsImage> heldImage_ = std::make_unique<THeldSettingsImage>();
    std::vector<TRequestSlot> requests_;
    std::shared_ptr<TVVTransmissionCombinedPacket_v2> liveDataPacket_;
    std::shared_ptr<TVVTransmissionCombinedPacket_v2> queuedLiveDataPacket_;
    std::shared_ptr<TVVTransmissionCombinedPacket_v2> settingsReadPacket_;
    std::shared_ptr<TVVTransmissionCombinedPacket_v2> factorySettingsPacket_;
    std::shared_ptr<TVVTransmissionCombinedPacket_v2> bootloaderInfoPacket_;
    std::shared_ptr<TVVTransmissionCombinedPacket_v2> calibrationAbortPacket_;
    std::shared_ptr<TVVTransmissionCombinedPacket_v2> allSettingsWritePacket_;
    std::shared_ptr<TVVInstrukcjaIOS> infoAreaInstruction_;

    std::map<int, std::shared_ptr<TVirtualVarkInternalParam>> params_;
    /// The same objects by number, for the lookups of every processing tick.
    std::vector<TVirtualVarkInternalParam*> paramsByNumber_;
    /// Their scalar faces, found once when indexed rather than by a cast on every lookup.
    std::vector<TAVirtualVarkScalarParam*> scalarsByNumber_;
    /// And their controller-byte faces, which every decoded live answer reaches by number.
    std::vector<TVirtualVarkHardParameter*> hardByNumber_;
    void IndexParam(int number, TVirtualVarkInternalParam* object);
    std::vector<std::shared_ptr<TVVPar_template4ByteParam>> counters_;
    // Plans made from the table's read-from mappings; they borrow the objects above.
    std::unique_ptr<TAnswerDecoderV2> settingsDecoder_;
    std::unique_ptr<TAnswerDecoderV2> liveDecoder_;
    /// Every generation's decoder of the live block, this one's first.
    std::vector<TAnswerDecoderV2*> liveDecoders_;

    // The request of a blocking wait, and whether its answer came during that wait.
    const TVVTransmissionCombinedPacket_v2* waitingFor_ = nullptr;
    bool waitAnswered_ = false;
    bool waitEnded_ = false;
    std::size_t waitPayload_ = 0;
    TMillis waitDeadline_ = 0;
    TWaitOutcome lastWaitOutcome_ = TWaitOutcome::Answered;

    // Declared last so that it goes first: its subscriptions reach into everything above.
    std::unique_ptr<TAKontrolerVark_v2> logic_;
};
