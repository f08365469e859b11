#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class TAVirtualVark;
class TSerializacjaDanych;
class TVirtVarkParamBucket;

/// What every numbered parameter and command of a controller model is to the registry and
/// the model base: a number, an available flag, and the operations through which all of
/// them are driven alike (cycle, attach, decode, encode, settings-record body).
class TVirtualVarkInternalParam {
public:
    TVirtualVarkInternalParam() = default;
    TVirtualVarkInternalParam(const TVirtualVarkInternalParam&) = delete;
    TVirtualVarkInternalParam& operator=(const TVirtualVarkInternalParam&) = delete;
    virtual ~TVirtualVarkInternalParam();

    /// A cycle (`BeginCycle`, then `DecodeBytes`) would change nothing of this object while
    /// nothing counted in `ParamChangeCount` reaches it. False unless a class knows better.
    [[nodiscard]] virtual bool IsSettled() const { return false; }
    /// Called at the start of every processing cycle.
    virtual void BeginCycle() = 0;
    /// Called when the model attaches its parameters; the model is borrowed.
    virtual void AttachController(TAVirtualVark* controller) = 0;
    /// Turns controller bytes that changed into values.
    virtual void DecodeBytes() = 0;
    /// Writes values that are due to be written back into the controller bytes.
    virtual void EncodeValues() = 0;
    [[nodiscard]] virtual std::string GetClassName() const = 0;
    /// Writes the body of this object's settings record.
    virtual void SaveToStream(TSerializacjaDanych& stream) const = 0;
    /// Reads the body of this object's settings record.
    virtual void LoadFromStream(TSerializacjaDanych& stream) = 0;

    /// Stores the number. The registry keeps the names, so the name is not kept here.
    void SetNumber(std::int32_t number, const std::string& name);
    [[nodiscard]] std::int32_t GetNumber() const { return number_; }
    void SetAvailable(bool value) { available_ = value; }
    /// Only available objects are handed out by the registry.
    [[nodiscard]] bool IsAvailable() const { return available_; }

protected:
    /// Counts a change of this object's state (`CountParamChange`) and tells the registry that
    /// cycles it that this object changed: while every change counted names its object, the
    /// registry's next cycle visits those objects alone.
    void CountOwnChange();

private:
    friend class TVirtVarkParamBucket;

    bool available_ = false;
    std::int32_t number_ = 0;
    /// The registry whose cycle this object takes part in, and its place in that cycle.
    TVirtVarkParamBucket* registry_ = nullptr;
    std::size_t cycleIndex_ = 0;
};
