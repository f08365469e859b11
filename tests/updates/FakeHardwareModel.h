/*
 * Plays a controller held in memory: scalar parameters sit in one map keyed by number, and lookups
 * hand out pointers into that map. GetScalarParam does the search, and GetParamHandler and
 * GetParamInfo go through it, so a number missing from the map gives false and a null pointer.
 * Commands, 2D parameters and parameters with strings are refused for every number. The model
 * reports itself connected and idle from the start and its processing does nothing, so a test only
 * has to fill the map before a reader asks.
 */
#pragma once

#include "TAVirtualVark.h"
#include "TAVirtualVarkScalarParam.h"

#include <map>
#include <stdexcept>

/// A controller model that only reports the scalar parameters it is given; what the
/// package readers ask of a model and nothing more.
class FakeHardwareModel final : public TAVirtualVark {
public:
    // The bounds 0 and 255 are only reported, not enforced: a value set to 300 reads back as 300.
    class Value final : public TAVirtualVarkScalarParam {
    public:
        // The default argument gives the class a default constructor, which values[45] needs to
        // create a missing entry before SetValue fills it.
        explicit Value(double value = 0) : value_(value) {}
        [[nodiscard]] bool IsChanged() const override { return false; }
        [[nodiscard]] bool IsTransferRequested() const override { return false; }
        [[nodiscard]] bool CopyValuesFrom(TAVirtualVarkParamHandler* /*other*/) override { return false; }
        [[nodiscard]] double GetValueAt(unsigned index) const override {
            // Index 0 is the only element, in step with GetCount() returning 1; index 1 already
            // throws.
            if (index != 0) {
                throw std::out_of_range("value");
            }
            return value_;
        }
        [[nodiscard]] double GetValue() const override { return value_; }
        void SetValueAt(unsigned /*index*/, double value) override { value_ = value; }
        void SetValue(double value) override { value_ = value; }
        [[nodiscard]] int GetCount() const override { return 1; }
        void StepUp() override {}
        void StepDown() override {}
        [[nodiscard]] double GetMax() const override { return 255; }
        [[nodiscard]] double GetMin() const override { return 0; }

    private:
        double value_;
    };

    FakeHardwareModel() = default;
    /// A controller whose bootloader reports this model, type and board (parameters 45 to 47).
    FakeHardwareModel(double model, double type, double board) {
        values[45].SetValue(model);
        values[46].SetValue(type);
        values[47].SetValue(board);
    }

    [[nodiscard]] TFailed Connect() override { return true; }
    [[nodiscard]] bool IsConnected() override { return true; }
    [[nodiscard]] TFailed Disconnect() override { return true; }
    [[nodiscard]] bool IsBusy() override { return false; }
    void RefreshAllParams() override {}
    void Process() override {}
    [[nodiscard]] bool GetParamHandler(int number, TAVirtualVarkParamHandler*& handler) override {
        // A reference to a base pointer cannot bind to a derived pointer, so the result goes
        // through this local and is converted on assignment; null stays null.
        TAVirtualVarkScalarParam* param = nullptr;
        const bool found = GetScalarParam(number, param);
        handler = param;
        return found;
    }
    [[nodiscard]] bool GetScalarParam(int number, TAVirtualVarkScalarParam*& param) override {
        const auto found = values.find(number);
        // The pointer leads into the map's own node. Adding other parameters leaves it valid;
        // erasing the entry or destroying the model does not.
        param = found != values.end() ? &found->second : nullptr;
        return param != nullptr;
    }
    [[nodiscard]] bool GetCommandHandler(int /*number*/, TAVirtualVarkCommandHandler*& command) override {
        command = nullptr;
        return false;
    }
    [[nodiscard]] bool Get2DParam(int /*number*/, TAVirtualVark2DParam*& param) override {
        param = nullptr;
        return false;
    }
    [[nodiscard]] bool GetParamWithString(int /*number*/, TAVirtualVarkParamWithString*& param) override {
        param = nullptr;
        return false;
    }
    [[nodiscard]] bool HasParam(int number) override { return values.count(number) != 0; }
    [[nodiscard]] bool GetParamInfo(int number, TAVirtualVarkParamHandler*& handler, EParamBucketInfo& state,
                                    std::string& name, bool& requested) override {
        name.clear();
        requested = false;
        state = HasParam(number) ? EParamBucketInfo::Registered : EParamBucketInfo::Free;
        return GetParamHandler(number, handler);
    }

    std::map<int, Value> values;
};
