#pragma once

#include "Bytes.h"
#include "Clock.h"
#include "TModelFactoryTable.h"
#include "TVersionIdentityRecord.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TRecognitionPump;
class TVark_v2;
class TVirtualVarkCommPort;
class TVirtualVarkCommPortSocket;

/// The version initialiser: finds out what answers on a port and builds the model that fits
/// it, and is the one factory of controller models by generation. It keeps the language file
/// that every new model gets, the identity of the controller identified last, the firmware
/// versions that may only be updated, the result flags of the last recognition and the
/// current model.
///
/// Every model it builds is initialised with it, and the model's logic keeps a pointer to
/// it: it must outlive its models.
class TInicjalizatorWersji {
public:
    static constexpr std::uint32_t kHighestVersion = 10;
    static constexpr std::uint32_t kFirstProbeBaud = 9600;
    static constexpr std::uint32_t kSecondProbeBaud = 57600;
    /// Spacing of the three writes of a probe.
    static constexpr TMillis kProbeSpacingMs = 50;
    /// How long the line must stay quiet before the answers to the repeated probe count as over.
    static constexpr TMillis kQuietLineMs = 20;
    /// How long the answers to the repeated probe may keep coming at most.
    static constexpr TMillis kRepeatsLimitMs = 3000;
    /// How long one listening period may last at most, whatever the port does.
    static constexpr TMillis kListenLimitMs = 15000;
    /// `GetResultCode` after an answer of a device of another protocol.
    static constexpr std::int32_t kOtherProtocolCode = 17;

    /// Waits with the program's pump and builds the generations of `ModelFactoryTable`.
    TInicjalizatorWersji();
    /// Waits with the given pump; builds the generations of the given table.
    explicit TInicjalizatorWersji(std::shared_ptr<TRecognitionPump> pump,
                                  std::vector<TModelFactoryRow> models = ModelFactoryTable());
    TInicjalizatorWersji(const TInicjalizatorWersji&) = delete;
    TInicjalizatorWersji& operator=(const TInicjalizatorWersji&) = delete;
    virtual ~TInicjalizatorWersji();

    // The factory.
    void SetLanguageFile(const std::string& fileName);
    /// The model of the record's generation on the port (may be empty), initialised, its logic
    /// given the record's hardware codes; none for a generation the program does not build.
    [[nodiscard]] std::unique_ptr<TVark_v2> CreateModel(TVersionIdentityRecord record,
                                                        std::shared_ptr<TVirtualVarkCommPort> port);
    /// The model shown while no controller is connected: the newest generation built, without
    /// a port, with factory defaults, presenting that generation's firmware version (minor 0).
    [[nodiscard]] std::unique_ptr<TVark_v2> CreateOfflineModel();
    /// The model behind the oscilloscope without a controller: the newest generation built,
    /// without a port, as controller model 7 with eight cylinders.
    [[nodiscard]] std::unique_ptr<TVark_v2> CreateOscilloscopeModel();
    /// Reads the identity from a settings answer frame into the record. False, leaving the
    /// record alone, when the data does not begin like a generation-2 settings answer; false,
    /// with the decoded record and the version-too-new flag, when the major version is above
    /// the highest supported. Raises `Exception` "error! TInicjalizatorWersji" when the image
    /// cannot be decoded.
    [[nodiscard]] bool IdentifyFromData(TBytes data, TVersionIdentityRecord& record);
    [[nodiscard]] std::shared_ptr<TVark_v2> GetModel() const { return model_; }
    [[nodiscard]] std::uint32_t GetHighestVersion() const { return highestVersion_; }
    /// Not above the highest supported version.
    [[nodiscard]] bool IsVersionSupported(std::uint32_t version) const { return version <= highestVersion_; }
    /// The firmware versions (major and minor) whose controllers may only be updated.
    [[nodiscard]] const std::vector<TVersionIdentityRecord>& GetUpdateOnlyVersions() const {
        return updateOnlyVersions_;
    }
    /// The record's major and minor version stand in the update-only table.
    [[nodiscard]] bool IsUpdateOnlyVersion(const TVersionIdentityRecord& record) const;

    // The recognition.
    /// Probes the port and returns the model that fits what answered (never none), which also
    /// becomes the current model; the result flags tell what was found. Raises `Exception`
    /// "Abort last recognise first." while a recognition runs, changing nothing.
    std::shared_ptr<TVark_v2> Recognise(std::shared_ptr<TVirtualVarkCommPort> port);
    /// Asks the running recognition to stop at its next abort point.
    void RequestAbort() { abortRequested_ = true; }

    [[nodiscard]] bool IsRecognising() const { return recognising_; }
    [[nodiscard]] bool IsAbortRequested() const { return abortRequested_; }
    [[nodiscard]] bool IsOffline() const { return offline_; }
    [[nodiscard]] bool IsRecognised() const { return recognised_; }
    [[nodiscard]] bool IsBootloaderFound() const { return bootloaderFound_; }
    [[nodiscard]] bool IsVersionTooNew() const { return versionTooNew_; }
    [[nodiscard]] bool IsUnsupportedProtocol() const { return unsupportedProtocol_; }
    [[nodiscard]] bool IsUnknownAnswer() const { return unknownAnswer_; }
    /// The major firmware version of the controller identified last, 17 after a device of
    /// another protocol answered, 0 after the second probe.
    [[nodiscard]] std::int32_t GetResultCode() const { return identity_.majorFirmwareVersion; }
    [[nodiscard]] const TVersionIdentityRecord& GetIdentityRecord() const { return identity_; }

private:
    using TSocket = std::unique_ptr<TVirtualVarkCommPortSocket>;

    [[nodiscard]] const TModelFactoryRow* FindRow(std::int32_t majorVersion) const;
    [[nodiscard]] const TModelFactoryRow& NewestRow() const;
    /// A bare generation-2 model without a port, initialised, made the current model.
    std::shared_ptr<TVark_v2> NewCurrentModelV2();
    /// Recognition ends: the offline model becomes the current one and is returned.
    std::shared_ptr<TVark_v2> GiveUp();
    /// True when an abort was asked for; closes the port first when told to.
    [[nodiscard]] bool AbortPoint(TVirtualVarkCommPort& port, bool closing);
    void WriteProbe(TVirtualVarkCommPort& port, const TBytes& probe);
    /// Waits until the line is quiet and drops what the probe's later writes were answered with.
    void DropProbeRepeats(TVirtualVarkCommPort& port);
    /// Lets the sockets listen until none is busy; false when an abort point stopped it (the
    /// port is then closed).
    [[nodiscard]] bool Listen(TVirtualVarkCommPort& port,
                              const std::vector<TVirtualVarkCommPortSocket*>& sockets);

    // The outcomes of the first probe, each tried in turn; each returns the model when the
    // answer settled the recognition.
    std::shared_ptr<TVark_v2> TakeBootloaderAnswer(const std::shared_ptr<TVirtualVarkCommPort>& port,
                                                   TVirtualVarkCommPortSocket& socket);
    std::shared_ptr<TVark_v2> TakeSettingsAnswer(const std::shared_ptr<TVirtualVarkCommPort>& port,
                                                 TVirtualVarkCommPortSocket& socket);
    std::shared_ptr<TVark_v2> TakeOtherProtocolAnswer(TVirtualVarkCommPort& port,
                                                      const TVirtualVarkCommPortSocket& socket);
    /// The controller can only be updated: the model's logic gets the port for the firmware
    /// transfer; `takeAnswer` puts what the controller told into the model.
    std::shared_ptr<TVark_v2> ConnectForUpdate(std::shared_ptr<TVark_v2> model,
                                               const std::shared_ptr<TVirtualVarkCommPort>& port,
                                               bool updateOnly, const std::function<void()>& takeAnswer);
    std::shared_ptr<TVark_v2> ConnectIdentified(const std::shared_ptr<TVirtualVarkCommPort>& port,
                                                TVirtualVarkCommPortSocket& socket);

    std::shared_ptr<TRecognitionPump> pump_;
    std::vector<TModelFactoryRow> models_;

    bool versionTooNew_ = false;
    bool unsupportedProtocol_ = false;
    bool unknownAnswer_ = false;
    bool offline_ = false;
    bool recognised_ = false;
    bool bootloaderFound_ = false;
    bool abortRequested_ = false;
    bool recognising_ = false;

    std::vector<TVersionIdentityRecord> updateOnlyVersions_;
    std::string languageFile_;
    TVersionIdentityRecord identity_;
    std::uint32_t highestVersion_ = kHighestVersion;
    std::shared_ptr<TVark_v2> model_;
};
