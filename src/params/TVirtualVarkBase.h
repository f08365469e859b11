#pragma once

#include "TAVirtualVark.h"
#include "TVirtualVarkEvent.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TInicjalizatorWersji;
class TSerializacjaDanych;
class TVirtVarkLangTranslator;
class TVirtualVarkCommPort;
class TVirtualVarkCommPortSocket;
class TVirtualVarkInternalParam;
class TVirtualVarkTransmissionQueue;

/// The base of every generation's controller model. It holds what every model needs: a
/// share of the port and its own logical channel on it, its transmission queue, parameter
/// registry and language-file translator. It answers every lookup by number, runs the
/// processing cycle, changes the language and saves and loads parameter bytes as settings
/// records. A derived model creates, registers and owns its parameters, commands and
/// packets and adds what is particular to its generation.
///
/// A model without a port is an offline model: it has parameters and can save and load
/// records, but its queue has no channel and it never connects. A model that has been
/// disconnected does not talk to the controller again; the next connection builds a new one.
///
/// Settings record: int32 number, int32 body length n, then the n bytes of the body as the
/// object's `SaveToStream` wrote them (little-endian, nothing between records, no header).
class TVirtualVarkBase : public TAVirtualVark {
public:
    /// The registry's capacity.
    static constexpr std::uint32_t kRegistryCapacity = TVirtVarkParamBucket::kModelCapacity;
    /// After a failed exchange the model's channel waits this long before its next request.
    static constexpr std::uint32_t kGapAfterErrorMs = 500;

    /// The port may be empty (an offline model). The language file is not read until the
    /// first text is translated.
    TVirtualVarkBase(std::shared_ptr<TVirtualVarkCommPort> port, const std::string& languageFile);
    /// Stops the queue before the channel goes; fires no packet event.
    ~TVirtualVarkBase() override;

    /// With a port: marks the model connected and returns false (succeeded). Without one:
    /// leaves it unconnected and returns true (failed).
    [[nodiscard]] TFailed Connect() override;
    /// With a port: whether the port is open; without one: the connected flag.
    [[nodiscard]] bool IsConnected() override;
    /// Closes the port. A connected model then fails every waiting packet and the one in
    /// flight (whose parameters roll back and unlock), leaves its queue without a channel and
    /// closes the port again: false (succeeded) when that close succeeds or there is no
    /// port. True (failed) when the model was not connected or the port would not close.
    [[nodiscard]] TFailed Disconnect() override;
    [[nodiscard]] bool IsBusy() override;
    void RefreshAllParams() override;
    /// Begins the cycle of every parameter, converts what changed, then runs the queue.
    void Process() override;
    [[nodiscard]] bool GetParamHandler(int number, TAVirtualVarkParamHandler*& handler) override;
    [[nodiscard]] bool GetScalarParam(int number, TAVirtualVarkScalarParam*& param) override;
    [[nodiscard]] bool GetCommandHandler(int number, TAVirtualVarkCommandHandler*& command) override;
    [[nodiscard]] bool Get2DParam(int number, TAVirtualVark2DParam*& param) override;
    [[nodiscard]] bool GetParamWithString(int number, TAVirtualVarkParamWithString*& param) override;
    [[nodiscard]] bool HasParam(int number) override;
    [[nodiscard]] bool GetParamInfo(int number, TAVirtualVarkParamHandler*& handler, EParamBucketInfo& state,
                                    std::string& name, bool& requested) override;

    /// Without a port: true. With one: whether the port's open state agrees with the
    /// connected flag (a pulled cable makes them differ).
    [[nodiscard]] virtual bool IsConnectionConsistent();
    /// The text of a key in the model's language file, or the key followed by
    /// " -Err in transl." when it is missing.
    [[nodiscard]] virtual std::string Translate(const std::string& key);
    /// Called once after construction; translates every text with the current file. The
    /// base does not use the initialiser; derived models hand it to their controller logic.
    virtual void Initialize(TInicjalizatorWersji* initialiser);
    /// Switches the language: every parameter with texts rebuilds them from the new file,
    /// disabled ones too, then `OnLanguageChanged` fires.
    virtual void SetLanguageFile(const std::string& fileName);
    [[nodiscard]] virtual std::string GetLanguageFile();
    /// Reading the controller's settings, its live data and restoring its factory settings
    /// belong to each generation; the base does nothing and returns false.
    [[nodiscard]] virtual bool ReadSettings();
    [[nodiscard]] virtual bool RequestLiveData();
    [[nodiscard]] virtual bool RestoreFactorySettings();

    /// One record for every registered and available number, in ascending order.
    virtual void SaveAllParams(TSerializacjaDanych& out);
    /// Reads records to the end of the stream. A record of a number this model has is read
    /// by its object from the record's own body, so the stream then stands right behind the
    /// record whatever the object read; other records, and a parameter's record too short to
    /// hold a parameter body (a command's, say), are passed over by their length. A length
    /// running past the end ends at the end. A negative length, or a parameter body
    /// with a negative count or fewer bytes than its counts claim, makes the input corrupt:
    /// then nothing is loaded, the stream stays where it was and the result is false. A
    /// stream that ends inside a record's number or length raises the stream's read error
    /// (also before anything is loaded).
    [[nodiscard]] virtual bool LoadParams(TSerializacjaDanych& in);
    /// One record for every number of the list, in its order, that is registered and
    /// available; other numbers are left out without notice.
    virtual void SaveParamsByNumber(TSerializacjaDanych& out, const std::vector<int>& numbers);
    /// One record for every object of the list, in its order, under the object's own number,
    /// whether registered or not.
    virtual void SaveParamList(TSerializacjaDanych& out,
                               const std::vector<TVirtualVarkInternalParam*>& objects);

    [[nodiscard]] TVirtVarkParamBucket& GetRegistry() { return *registry_; }
    [[nodiscard]] TVirtualVarkTransmissionQueue& GetQueue() { return *queue_; }
    /// The translator that parameters with texts borrow.
    [[nodiscard]] TVirtVarkLangTranslator& GetTranslator() { return *translator_; }
    /// None for an offline model.
    [[nodiscard]] const std::shared_ptr<TVirtualVarkCommPort>& GetPort() const { return port_; }
    /// The model lets go of its port without closing it (its owner keeps it): the queue
    /// loses its channel, and a later `Disconnect` leaves the port as it is.
    void ReleasePort();
    [[nodiscard]] TVirtualVarkCommPortSocket* GetChannel() const { return channel_.get(); }
    [[nodiscard]] bool IsInitialized() const { return initialised_; }

    /// Fired at the end of every `SetLanguageFile`.
    TVirtualVarkEvent OnLanguageChanged;

protected:
    /// Sets texts of the model's own that depend on the language, after every option has
    /// been translated and before `OnLanguageChanged` fires. Nothing here.
    virtual void ApplyLanguageTexts();
    /// Puts a queue of the generation's own kind in place of the plain one; it serves the
    /// model's channel from then on. Meant for a derived constructor, before any packet has
    /// been given the old queue. Raises std::invalid_argument for no queue.
    void ReplaceQueue(std::unique_ptr<TVirtualVarkTransmissionQueue> queue);

private:
    /// The registered and available object of a number; null for a negative number.
    [[nodiscard]] TVirtualVarkInternalParam* Find(int number);
    void WriteRecord(TSerializacjaDanych& out, const TVirtualVarkInternalParam& object);

    bool initialised_ = false;
    bool connected_ = false;
    std::shared_ptr<TVirtualVarkCommPort> port_;
    // The model owns its channel; the queue that uses it is stopped before it goes.
    std::unique_ptr<TVirtualVarkCommPortSocket> channel_;
    std::unique_ptr<TVirtVarkParamBucket> registry_;
    std::unique_ptr<TVirtualVarkTransmissionQueue> queue_;
    std::unique_ptr<TVirtVarkLangTranslator> translator_;
};
