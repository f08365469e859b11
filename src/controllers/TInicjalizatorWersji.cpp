/*
 * Finds out what answers on a port and returns a model to work with; when nothing usable answers,
 * that is an offline model of the newest generation. Recognise writes one probe while three
 * sockets listen with different header patterns, then the Take methods judge the answers in turn,
 * a null from one passing control to the next. A second probe at another speed follows when all of
 * them return null. The returned model does not say by itself how the search went: that is left in
 * the shared flags and in identity_. The waits run the pump's events, so an abort request can
 * arrive during them and is noticed at the next abort point.
 */
#include "TInicjalizatorWersji.h"

#include "Exception.h"
#include "ParamNumbers.h"
#include "TAKontrolerVark_v2.h"
#include "TAVirtualVarkScalarParam.h"
#include "TQtRecognitionPump.h"
#include "TScopeGuard.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVark_v2.h"
#include "TVirtualVarkCommPort.h"
#include "TVirtualVarkCommPortSocket.h"
#include "TVirtualVarkInternalParam.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <utility>

namespace {

// Two settings-read requests in one write: to the address of our controllers (0xF0) and to
// the address of a protocol we do not serve (0xAA).
const TBytes kFirstProbe = {0xF0, 0x0C, 0x00, 0xFC, 0xAA, 0x0C, 0x00, 0xB6};
// Answer patterns; bytes 1 and 2 stand for the answer's length and are not compared.
const TBytes kBootloaderHeader = {0xF0, 0x00, 0x00, 0x08};
const TBytes kSettingsHeader = {0xF0, 0x00, 0x00, 0x0C};
// Three bytes suffice here because TakeOtherProtocolAnswer tests the fourth one itself and accepts
// two values for it.
const TBytes kOtherProtocolHeader = {0xAA, 0x00, 0x00};
// The probe of devices that listen at 57600 baud, and the whole answer they give.
const TBytes kSecondProbe = {0xAC, 0x00, 0x00, 0x04, 0x00, 0x00, 0xAB, 0x5B};
const TBytes kSecondProbeAnswer = {0xAB, 0x00, 0x00};

constexpr std::uint32_t kProbeExtraAnswerMs = 200;
constexpr std::uint32_t kProbeGapMs = 10;
constexpr int kProbeWrites = 3;
// Both the offset of the payload in an answer and the shortest answer worth looking at.
constexpr std::size_t kHeaderBytes = 4;
// Also keeps the reads of answer[0] and answer[3] within the buffer.
constexpr std::size_t kOtherProtocolAnswerMinimum = 20;

// The identity parameters, in the order of the record's fields.
constexpr std::array<int, 5> kIdentityNumbers = {41, 42, 30, 31, 32};

// Sets what all probe sockets share. How an answer's length is found is left to the caller, as it
// differs: the first three sockets take it from the header, the fourth expects a fixed number of
// bytes.
void ConfigureProbeSocket(TVirtualVarkCommPortSocket& socket, const TBytes& header) {
    socket.SetAnswerHeader(header);
    socket.SetExtraAnswerTime(kProbeExtraAnswerMs);
    socket.SetGapAfterError(kProbeGapMs);
    socket.SetGapAfterSuccess(kProbeGapMs);
}

// The frame's last byte is the sum of all bytes before it. The settings image is taken apart
// before the model's own check runs, so a spoilt frame must not get that far.
bool FrameSumAgrees(const TBytes& frame) {
    // Four header bytes and the sum are the least a frame can have; the test also keeps back()
    // from being called on an empty frame.
    if (frame.size() < 5) {
        return false;
    }
    unsigned sum = 0;
    for (std::size_t i = 0; i + 1 < frame.size(); ++i) {
        sum += frame[i];
    }
    // The sum wraps at one byte. For F0 00 05 0C the bytes add up to 0x101, so the fifth byte has
    // to be 0x01.
    return static_cast<std::uint8_t>(sum & 0xFFU) == frame.back();
}

// The payload of a settings answer laid over an image of the expected length: the bytes from
// the fifth on, as many as fit, zeros after them.
TBytes SettingsImage(const TBytes& answer, std::int32_t payloadLength) {
    // A negative length is raised to 0 before the cast, which would otherwise turn it into a huge
    // size.
    TBytes image(static_cast<std::size_t>(std::max(payloadLength, 0)), 0);
    if (answer.size() > kHeaderBytes) {
        // The smaller of the two sizes bounds the copy on both sides. A 10-byte answer has 6 bytes
        // after the header: an image of 5 takes bytes 4 to 8, an image of 8 takes all 6 and keeps
        // two zeros at its end.
        const std::size_t count = std::min(answer.size() - kHeaderBytes, image.size());
        std::copy_n(answer.begin() + static_cast<std::ptrdiff_t>(kHeaderBytes), count, image.begin());
    }
    return image;
}

// A model without this scalar parameter is left as it is, with no error, so callers need not know
// which generation they hold.
void SetScalar(TVark_v2& model, int number, double value) {
    TAVirtualVarkScalarParam* parameter = nullptr;
    if (model.GetScalarParam(number, parameter) && parameter != nullptr) {
        parameter->SetValue(value);
    }
}

// Fills in the hardware codes alone; the firmware version fields keep the record's defaults.
THardwareIdentityRecord HardwareCodes(std::int32_t controllerModel, std::int32_t controllerType,
                                      std::int32_t boardVersion, std::int32_t cylinderCapability) {
    THardwareIdentityRecord record;
    record.controllerModel = controllerModel;
    record.controllerType = controllerType;
    record.boardVersion = boardVersion;
    record.cylinderCapability = cylinderCapability;
    return record;
}

// Gives 256 pairs: 8.0, 8.1 and 10.2 to 10.255. Versions 10.0 and 10.1 are not among them, so they
// take the ordinary path.
std::vector<TVersionIdentityRecord> BuildUpdateOnlyVersions() {
    std::vector<TVersionIdentityRecord> versions;
    versions.reserve(256);
    versions.push_back({8, 0});
    versions.push_back({8, 1});
    for (std::int32_t minor = 2; minor <= 255; ++minor) {
        versions.push_back({10, minor});
    }
    return versions;
}

} // namespace

TInicjalizatorWersji::TInicjalizatorWersji() : TInicjalizatorWersji(std::make_shared<TQtRecognitionPump>()) {}

// Sets up what the lookups rely on: each remaining row has a construct function, there is at least
// one row, and the rows ascend by major version. Throws std::invalid_argument when there is no
// pump or no usable row.
TInicjalizatorWersji::TInicjalizatorWersji(std::shared_ptr<TRecognitionPump> pump,
                                           std::vector<TModelFactoryRow> models)
    : pump_(std::move(pump)), models_(std::move(models)), updateOnlyVersions_(BuildUpdateOnlyVersions()) {
    // Tests the member, since the parameter of nearly the same name has already been moved from.
    if (!pump_) {
        throw std::invalid_argument("TInicjalizatorWersji: no pump");
    }
    // Rows that cannot build anything go first, so that the emptiness test below counts usable
    // rows only.
    models_.erase(std::remove_if(models_.begin(), models_.end(),
                                 [](const TModelFactoryRow& row) { return !row.construct; }),
                  models_.end());
    if (models_.empty()) {
        throw std::invalid_argument("TInicjalizatorWersji: no generation to build");
    }
    std::sort(models_.begin(), models_.end(), [](const TModelFactoryRow& a, const TModelFactoryRow& b) {
        return a.majorVersion < b.majorVersion;
    });
}

TInicjalizatorWersji::~TInicjalizatorWersji() = default;

void TInicjalizatorWersji::SetLanguageFile(const std::string& fileName) {
    languageFile_ = fileName;
}

// The pointer refers into models_ and stays valid as long as that vector is not changed. Null
// means that no row has this major version.
const TModelFactoryRow* TInicjalizatorWersji::FindRow(std::int32_t majorVersion) const {
    const auto it = std::find_if(models_.begin(), models_.end(), [majorVersion](const TModelFactoryRow& row) {
        return row.majorVersion == majorVersion;
    });
    return it == models_.end() ? nullptr : &*it;
}

const TModelFactoryRow& TInicjalizatorWersji::NewestRow() const {
    // The last row is the newest because the constructor sorted the rows, and it exists because
    // the constructor refused an empty list.
    return models_.back();
}

// Both version numbers have to match; the hardware codes in the record play no part.
bool TInicjalizatorWersji::IsUpdateOnlyVersion(const TVersionIdentityRecord& record) const {
    return std::any_of(updateOnlyVersions_.begin(), updateOnlyVersions_.end(),
                       [&record](const TVersionIdentityRecord& entry) {
                           return entry.majorFirmwareVersion == record.majorFirmwareVersion &&
                                  entry.minorFirmwareVersion == record.minorFirmwareVersion;
                       });
}

// Returns null for a major version without a row, and the caller has to handle that. The minor
// version does not influence which model is built.
std::unique_ptr<TVark_v2> TInicjalizatorWersji::CreateModel(TVersionIdentityRecord record,
                                                            std::shared_ptr<TVirtualVarkCommPort> port) {
    const TModelFactoryRow* row = FindRow(record.majorFirmwareVersion);
    if (row == nullptr) {
        return nullptr;
    }
    // The model receives the port at construction, unlike the offline and oscilloscope models,
    // which get a null one.
    std::unique_ptr<TVark_v2> model = row->construct(std::move(port), languageFile_);
    model->Initialize(this);
    if (TAKontrolerVark_v2* logic = model->GetControllerLogic()) {
        logic->ApplyIdentityRecord(
            HardwareCodes(record.controllerModel, record.controllerType, record.boardVersion, 0));
    }
    return model;
}

std::unique_ptr<TVark_v2> TInicjalizatorWersji::CreateOfflineModel() {
    const TModelFactoryRow& newest = NewestRow();
    std::unique_ptr<TVark_v2> model = newest.construct(nullptr, languageFile_);
    model->Initialize(this);
    if (TAKontrolerVark_v2* logic = model->GetControllerLogic()) {
        logic->ApplyFactoryDefaults();
    }
    // Written after the factory defaults, so that these values are the ones that remain. With a
    // newest row of major version 12 the model reports 12.0.
    SetScalar(*model, Par_InfoOFirmware_MajorFirmwareVersion, newest.majorVersion);
    SetScalar(*model, Par_InfoOFirmware_MinorFirmwareVersion, 0.0);
    return model;
}

std::unique_ptr<TVark_v2> TInicjalizatorWersji::CreateOscilloscopeModel() {
    std::unique_ptr<TVark_v2> model = NewestRow().construct(nullptr, languageFile_);
    model->Initialize(this);
    if (TAKontrolerVark_v2* logic = model->GetControllerLogic()) {
        // Fixed hardware codes take the place of a controller's answer. Factory defaults and a
        // firmware version are not applied here, in contrast to CreateOfflineModel.
        logic->ApplyIdentityRecord(HardwareCodes(7, 0, 0, 8));
    }
    return model;
}

// Reads the version and hardware codes with a throwaway decoder that has no port. False has two
// meanings: the header did not match, which leaves the record untouched, or the firmware is too
// new, which fills the record and sets versionTooNew_. Data that matches the header but cannot be
// decoded throws.
bool TInicjalizatorWersji::IdentifyFromData(TBytes data, TVersionIdentityRecord& record) {
    const auto decoder = std::make_shared<TVark_v2>(nullptr, languageFile_);
    decoder->Initialize(this);
    const TVVTransmissionCombinedPacket_v2& packet = *decoder->GetSettingsReadPacket();
    if (!packet.MatchesAnswerHeader(data)) {
        versionTooNew_ = false;
        unsupportedProtocol_ = false;
        unknownAnswer_ = false;
        return false;
    }
    if (!decoder->DecodeSettingsImage(SettingsImage(data, packet.GetAnswerPayloadLength()))) {
        throw Exception("error! TInicjalizatorWersji");
    }
    // Starts at zeros, so a parameter that exists but is not a scalar yields 0 instead of an
    // error.
    std::array<double, kIdentityNumbers.size()> values{};
    for (std::size_t i = 0; i < kIdentityNumbers.size(); ++i) {
        TVirtualVarkInternalParam* parameter = decoder->GetParamObject(kIdentityNumbers[i]);
        if (parameter == nullptr) {
            throw Exception("error! TInicjalizatorWersji");
        }
        parameter->DecodeBytes();
        if (const auto* scalar = dynamic_cast<const TAVirtualVarkScalarParam*>(parameter)) {
            values[i] = scalar->GetValue();
        }
    }
    // Cuts towards zero, without rounding: 10.9 becomes 10.
    const auto truncated = [](double value) { return static_cast<std::int32_t>(std::trunc(value)); };
    record.majorFirmwareVersion = truncated(values[0]);
    record.minorFirmwareVersion = truncated(values[1]);
    record.controllerModel = truncated(values[2]);
    record.controllerType = truncated(values[3]);
    record.boardVersion = truncated(values[4]);

    // Compares the value before truncation. If the highest version were 12, a value of 12.5 would
    // count as too new although the record holds 12.
    versionTooNew_ = values[0] > static_cast<double>(highestVersion_);
    unsupportedProtocol_ = false;
    unknownAnswer_ = false;
    return !versionTooNew_;
}

std::shared_ptr<TVark_v2> TInicjalizatorWersji::NewCurrentModelV2() {
    auto model = std::make_shared<TVark_v2>(nullptr, languageFile_);
    // Made current before Initialize runs, because Initialize receives this object and may look at
    // it.
    model_ = model;
    model->Initialize(this);
    return model;
}

// Ends a recognition with the offline model in place of whatever model_ held. It does not touch
// the flags that explain the reason, so callers set those before or leave them as they are.
std::shared_ptr<TVark_v2> TInicjalizatorWersji::GiveUp() {
    recognising_ = false;
    model_ = CreateOfflineModel();
    return model_;
}

// True tells the caller to leave. Pass closing as true once the port has been opened by this
// recognition. The request is not cleared here, so later abort points see it too, until the next
// Recognise starts.
bool TInicjalizatorWersji::AbortPoint(TVirtualVarkCommPort& port, bool closing) {
    if (!abortRequested_) {
        return false;
    }
    if (closing) {
        (void)port.Close();
    }
    return true;
}

void TInicjalizatorWersji::WriteProbe(TVirtualVarkCommPort& port, const TBytes& probe) {
    for (int i = 0; i < kProbeWrites; ++i) {
        // The pause lies between writes: three writes make two pauses, and listening starts right
        // after the last write.
        if (i > 0) {
            pump_->Pause(kProbeSpacingMs);
        }
        (void)port.Write(probe.data(), static_cast<std::uint32_t>(probe.size()));
    }
}

void TInicjalizatorWersji::DropProbeRepeats(TVirtualVarkCommPort& port) {
    // Something answered, and it may answer each write of the probe: its later answers must
    // not meet the first exchange that follows, nor hold the line after the stray bytes
    // they made the port drop. They are let in until the line stays quiet, then dropped.
    const TMillis giveUp = NowMs() + kRepeatsLimitMs;
    // The body runs at least once, so the line is given one full quiet period before it is judged.
    // Bytes that arrive during a pause start another round, up to the time limit.
    do {
        port.DiscardStaleInput();
        pump_->Pause(kQuietLineMs);
    } while (port.BytesAvailable() > 0 && NowMs() < giveUp);
    // Needed when the time limit ended the loop while bytes were still waiting.
    port.DiscardStaleInput();
}

// False means aborted, with the port closed. True means only that listening is over, a timeout
// included, so the caller still has to check each socket for an error.
bool TInicjalizatorWersji::Listen(TVirtualVarkCommPort& port,
                                  const std::vector<TVirtualVarkCommPortSocket*>& sockets) {
    if (AbortPoint(port, true)) {
        return false;
    }
    pump_->ProcessEvents();
    // Asked in order, stopping at the first that is still busy.
    const auto anyBusy = [&sockets] {
        return std::any_of(sockets.begin(), sockets.end(),
                           [](TVirtualVarkCommPortSocket* socket) { return socket->Poll(); });
    };
    // The port's deadlines end every exchange; this bound holds even for a port whose step
    // keeps failing before it gets to them.
    const TMillis giveUp = NowMs() + kListenLimitMs;
    while (anyBusy()) {
        // Lets the rest of the program run between polls; an abort request raised by one of these
        // events is seen on the next line.
        pump_->ProcessEvents();
        if (AbortPoint(port, true)) {
            return false;
        }
        if (NowMs() > giveUp) {
            // Each socket in the list is cancelled, including those behind the busy one that were
            // not asked in the last round.
            for (TVirtualVarkCommPortSocket* socket : sockets) {
                socket->Cancel();
            }
            break;
        }
    }
    return true;
}

// Returns a model on each path that does not throw, so a result alone does not mean success:
// recognised_, bootloaderFound_, offline_ and the three answer flags tell the cases apart.
std::shared_ptr<TVark_v2> TInicjalizatorWersji::Recognise(std::shared_ptr<TVirtualVarkCommPort> port) {
    // The pump's events can lead back into this method while it waits. The throw comes before the
    // scope guard exists, so the refused call does not clear the flag of the recognition in
    // progress.
    if (recognising_) {
        throw Exception("Abort last recognise first.");
    }
    recognising_ = true;
    abortRequested_ = false;
    offline_ = false;
    recognised_ = false;
    bootloaderFound_ = false;
    versionTooNew_ = false;
    unsupportedProtocol_ = false;
    unknownAnswer_ = false;
    // However the call ends, a failure included, a later recognition may start.
    const TScopeGuard endOfRecognition([this] { recognising_ = false; });

    if (!port) {
        // Marks that there was no port to ask. A port that opened but stayed silent ends with this
        // flag false.
        offline_ = true;
        return GiveUp();
    }
    if (AbortPoint(*port, false)) {
        return GiveUp();
    }
    const TSocket bootloaderSocket = port->CreateSocket();
    const TSocket settingsSocket = port->CreateSocket();
    const TSocket otherProtocolSocket = port->CreateSocket();
    if (AbortPoint(*port, false)) {
        return GiveUp();
    }

    // A port left open by earlier use is closed first, so that the probe speed is set on a closed
    // port and the port is opened afresh.
    if (port->IsOpen()) {
        (void)port->Close();
    }
    port->SetBaudRate(kFirstProbeBaud);
    // The second call runs only if the first one failed, which gives the port one more chance.
    if (!port->Open() && !port->Open()) {
        offline_ = true;
        recognised_ = false;
        bootloaderFound_ = false;
        (void)port->Close();
        return GiveUp();
    }
    offline_ = false;
    if (AbortPoint(*port, true)) {
        return GiveUp();
    }

    if (port->IsOpen()) {
        ConfigureProbeSocket(*bootloaderSocket, kBootloaderHeader);
        ConfigureProbeSocket(*settingsSocket, kSettingsHeader);
        ConfigureProbeSocket(*otherProtocolSocket, kOtherProtocolHeader);
        // All three exchanges are started before the probe is written, so that an early answer
        // already finds its socket listening.
        for (TVirtualVarkCommPortSocket* socket :
             {bootloaderSocket.get(), settingsSocket.get(), otherProtocolSocket.get()}) {
            socket->SetLengthInHeader(true);
            socket->Send();
        }
        WriteProbe(*port, kFirstProbe);
        if (!Listen(*port, {bootloaderSocket.get(), settingsSocket.get(), otherProtocolSocket.get()})) {
            return GiveUp();
        }
        // One exchange without an error is enough to expect repeats. On a silent line the quiet
        // period is skipped.
        if (!bootloaderSocket->HasError() || !settingsSocket->HasError() ||
            !otherProtocolSocket->HasError()) {
            DropProbeRepeats(*port);
        }
    }

    // The first answer that passes its check decides, in this order.
    if (std::shared_ptr<TVark_v2> model = TakeBootloaderAnswer(port, *bootloaderSocket)) {
        return model;
    }
    if (std::shared_ptr<TVark_v2> model = TakeSettingsAnswer(port, *settingsSocket)) {
        return model;
    }
    if (std::shared_ptr<TVark_v2> model = TakeOtherProtocolAnswer(*port, *otherProtocolSocket)) {
        return model;
    }

    // Nothing usable at 9600 baud: a device of another kind may listen at 57600.
    port->SetBaudRate(kSecondProbeBaud);
    const TSocket secondProbeSocket = port->CreateSocket();
    if (AbortPoint(*port, false)) {
        return GiveUp();
    }
    if (port->IsOpen()) {
        ConfigureProbeSocket(*secondProbeSocket, kSecondProbeAnswer);
        // The length is fixed at the pattern's three bytes, as this answer's length is not read
        // from its header.
        secondProbeSocket->SetExpectedAnswerLength(static_cast<std::uint32_t>(kSecondProbeAnswer.size()));
        secondProbeSocket->SetLengthInHeader(false);
        secondProbeSocket->Send();
        WriteProbe(*port, kSecondProbe);
        if (!Listen(*port, {secondProbeSocket.get()})) {
            return GiveUp();
        }
    }
    if (!secondProbeSocket->HasError() &&
        secondProbeSocket->GetAnswer().size() >= kSecondProbeAnswer.size()) {
        // Zero stands for no known version. unknownAnswer_ separates this case from silence, and
        // the port stays open here, while the silent path below closes it.
        identity_.majorFirmwareVersion = 0;
        versionTooNew_ = false;
        unsupportedProtocol_ = false;
        unknownAnswer_ = true;
        return GiveUp();
    }

    identity_.majorFirmwareVersion = 0;
    recognised_ = false;
    bootloaderFound_ = false;
    (void)port->Close();
    return GiveUp();
}

std::shared_ptr<TVark_v2>
TInicjalizatorWersji::TakeBootloaderAnswer(const std::shared_ptr<TVirtualVarkCommPort>& port,
                                           TVirtualVarkCommPortSocket& socket) {
    const TBytes answer = socket.GetAnswer();
    if (socket.HasError() || answer.size() < kHeaderBytes) {
        return nullptr;
    }
    std::shared_ptr<TVark_v2> model = NewCurrentModelV2();
    TVVTransmissionCombinedPacket_v2& packet = *model->GetBootloaderInfoPacket();
    // On a failed check the model is given up as the current one, and null lets the settings
    // answer be tried next.
    if (!packet.VerifyAnswer(answer)) {
        model_.reset();
        return nullptr;
    }
    // A model without a port never connects: the bootloader is reached through the logic's
    // firmware port.
    return ConnectForUpdate(model, port, false, [&packet, &socket] { packet.Complete(&socket); });
}

std::shared_ptr<TVark_v2>
TInicjalizatorWersji::TakeSettingsAnswer(const std::shared_ptr<TVirtualVarkCommPort>& port,
                                         TVirtualVarkCommPortSocket& socket) {
    const TBytes answer = socket.GetAnswer();
    if (socket.HasError() || answer.size() < kHeaderBytes || !FrameSumAgrees(answer)) {
        return nullptr;
    }
    if (!IdentifyFromData(answer, identity_)) {
        // Firmware newer than this program: a bare model, and the port stays open for the
        // caller to report it.
        std::shared_ptr<TVark_v2> model = NewCurrentModelV2();
        if (TAKontrolerVark_v2* logic = model->GetControllerLogic()) {
            logic->ApplyFactoryDefaults();
        }
        (void)model->Disconnect();
        recognising_ = false;
        recognised_ = false;
        bootloaderFound_ = false;
        return model;
    }
    // Built from the identity just read, with the port, but not connected yet: the answer still
    // has to pass the checks below.
    model_ = CreateModel(identity_, port);
    if (!model_) {
        // A generation this program does not build: never serve it with another one's model.
        recognised_ = false;
        bootloaderFound_ = false;
        (void)port->Close();
        return GiveUp();
    }
    // Asked before the model's own VerifyAnswer, so for these versions the sum of the frame is the
    // check that counts. Version 10.5 goes this way, provided that a row for 10 exists.
    if (IsUpdateOnlyVersion(identity_)) {
        TVark_v2& model = *model_;
        // The captured references hold because ConnectForUpdate calls the function before it
        // returns, and its by-value model parameter keeps the model alive meanwhile.
        return ConnectForUpdate(model_, port, true, [&model, &answer] {
            (void)model.DecodeSettingsImage(
                SettingsImage(answer, model.GetSettingsReadPacket()->GetAnswerPayloadLength()));
        });
    }
    if (!model_->GetSettingsReadPacket()->VerifyAnswer(answer)) {
        // The half-built model goes before it ever runs: nothing of it reaches the controller.
        model_.reset();
        return nullptr;
    }
    return ConnectIdentified(port, socket);
}

std::shared_ptr<TVark_v2>
TInicjalizatorWersji::ConnectForUpdate(std::shared_ptr<TVark_v2> model,
                                       const std::shared_ptr<TVirtualVarkCommPort>& port, bool updateOnly,
                                       const std::function<void()>& takeAnswer) {
    (void)model->Connect();
    TAKontrolerVark_v2* logic = model->GetControllerLogic();
    if (logic != nullptr) {
        // The order matters: defaults first, then the controller's answer through takeAnswer, so
        // that received values replace defaults, and AfterConnect last, when both are in place.
        logic->ApplyFactoryDefaults();
        logic->SetBootloaderMode(true);
        logic->SetFirmwarePort(port);
        if (updateOnly) {
            logic->EnterUpdateOnlyMode();
        }
    }
    takeAnswer();
    if (logic != nullptr) {
        logic->AfterConnect();
    }
    recognising_ = false;
    recognised_ = false;
    // Set for a real bootloader and for an update-only version alike; recognised_ stays false in
    // both cases.
    bootloaderFound_ = true;
    return model;
}

std::shared_ptr<TVark_v2>
TInicjalizatorWersji::ConnectIdentified(const std::shared_ptr<TVirtualVarkCommPort>& port,
                                        TVirtualVarkCommPortSocket& socket) {
    // A copy of the shared pointer keeps this model alive through the calls below, even if model_
    // is replaced meanwhile.
    std::shared_ptr<TVark_v2> model = model_;
    (void)model->Connect();
    TAKontrolerVark_v2* logic = model->GetControllerLogic();
    if (logic != nullptr) {
        logic->ApplyFactoryDefaults();
        logic->SetFirmwarePort(port);
    }
    // Takes the answer to the probe as the first settings read, laid over the defaults applied
    // above, so no second request is needed for it.
    model->GetSettingsReadPacket()->Complete(&socket);
    if (logic != nullptr) {
        logic->AfterConnect();
    }
    recognising_ = false;
    recognised_ = false;
    bootloaderFound_ = false;
    // The connection may be gone after the steps above; the caller then gets the offline model
    // with recognised_ still false.
    if (!model->IsConnected()) {
        return GiveUp();
    }
    (void)model->PollLiveDataSync();
    // The one place that sets this flag to true. The result of the first live data poll is
    // ignored, so a failed poll does not undo the recognition.
    recognised_ = true;
    return model;
}

std::shared_ptr<TVark_v2>
TInicjalizatorWersji::TakeOtherProtocolAnswer(TVirtualVarkCommPort& port,
                                              const TVirtualVarkCommPortSocket& socket) {
    const TBytes answer = socket.GetAnswer();
    // The size test stands before the indexing and stops the evaluation for short answers. The
    // first byte has to be 0xAA and the fourth 0x0C or 0x08.
    if (socket.HasError() || answer.size() < kOtherProtocolAnswerMinimum ||
        answer[0] != kOtherProtocolHeader[0] || (answer[3] != 0x0C && answer[3] != 0x08)) {
        return nullptr;
    }
    // A code in place of a version number marks the other protocol; the remaining identity fields
    // are not written here and keep their earlier values.
    identity_.majorFirmwareVersion = kOtherProtocolCode;
    versionTooNew_ = false;
    unsupportedProtocol_ = true;
    unknownAnswer_ = false;
    recognised_ = false;
    bootloaderFound_ = false;
    (void)port.Close();
    return GiveUp();
}
