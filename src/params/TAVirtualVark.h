#pragma once

#include "TFoundClasses.h"
#include "TVirtVarkParamBucket.h"

#include <string>

class TAVirtualVark2DParam;
class TAVirtualVarkCommandHandler;
class TAVirtualVarkParamHandler;
class TAVirtualVarkParamWithString;
class TAVirtualVarkScalarParam;

/// The controller model as the application controller, the controller logic and every
/// window see it: the state of the link, the periodic work, and parameter number n as a
/// value, two-series, text or command interface. Windows hold it through a
/// std::shared_ptr<TAVirtualVark> and never see a concrete model.
///
/// Interface pointers handed out are borrowed; they stay valid while the model lives.
class TAVirtualVark {
public:
    /// The result of `Connect` and `Disconnect` is a failure flag: true means the
    /// operation did NOT succeed, false that it did. Callers of every controller model
    /// rely on this sense, so it is kept; the alias says so where the result is used.
    using TFailed = bool;

    TAVirtualVark() = default;
    TAVirtualVark(const TAVirtualVark&) = delete;
    TAVirtualVark& operator=(const TAVirtualVark&) = delete;
    virtual ~TAVirtualVark() = default;

    /// Marks the model connected. Does not open the port: whoever probed the port and built
    /// the model opened it. Failed (true) when there is no port to connect through.
    [[nodiscard]] virtual TFailed Connect() = 0;
    [[nodiscard]] virtual bool IsConnected() = 0;
    /// Closes the port and ends all traffic. Failed (true) when the model was not
    /// connected or the port would not close.
    [[nodiscard]] virtual TFailed Disconnect() = 0;
    /// Packets wait or are in flight.
    [[nodiscard]] virtual bool IsBusy() = 0;
    /// Attaches every parameter again and announces all of them as changed.
    virtual void RefreshAllParams() = 0;
    /// One processing step: parameter cycle and transmission queue.
    virtual void Process() = 0;

    // Lookups by number: true and the object as the asked interface when the number is
    // registered, available and its object is of that kind; false and null otherwise.
    // They never raise; a negative number is not found.
    [[nodiscard]] virtual bool GetParamHandler(int number, TAVirtualVarkParamHandler*& handler) = 0;
    [[nodiscard]] virtual bool GetScalarParam(int number, TAVirtualVarkScalarParam*& param) = 0;
    [[nodiscard]] virtual bool GetCommandHandler(int number, TAVirtualVarkCommandHandler*& command) = 0;
    [[nodiscard]] virtual bool Get2DParam(int number, TAVirtualVark2DParam*& param) = 0;
    [[nodiscard]] virtual bool GetParamWithString(int number, TAVirtualVarkParamWithString*& param) = 0;
    /// The number is registered and available.
    [[nodiscard]] virtual bool HasParam(int number) = 0;
    /// The raw registry entry of a number, whether available or not. True when its object
    /// is a value parameter; state and name are filled in every case.
    [[nodiscard]] virtual bool GetParamInfo(int number, TAVirtualVarkParamHandler*& handler,
                                            EParamBucketInfo& state, std::string& name, bool& requested) = 0;

    /// This model seen as one of its own classes, null when it is not one; cast once per class.
    template <class T> [[nodiscard]] T* As() const { return foundClasses_.Find<T>(this); }

private:
    TFoundClasses foundClasses_;
};

/// `model->As<T>()` for a model that may be missing.
template <class T> [[nodiscard]] T* ModelAs(const TAVirtualVark* model) {
    return model != nullptr ? model->As<T>() : nullptr;
}
