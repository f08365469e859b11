#include "TVirtVarkParamBucket.h"
#include "ParamsTestDoubles.h"
#include "TVVCmd_templateSimple.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Writes what the cycle asks of it into a shared log.
class Recorder : public TVirtualVarkInternalParam {
public:
    Recorder(char name, std::string& log) : name_(name), log_(&log) {}
    void BeginCycle() override { Log('b'); }
    void AttachController(TAVirtualVark* /*controller*/) override { Log('a'); }
    void DecodeBytes() override { Log('d'); }
    void EncodeValues() override {}
    [[nodiscard]] std::string GetClassName() const override { return "Recorder"; }
    void SaveToStream(TSerializacjaDanych& /*stream*/) const override {}
    void LoadFromStream(TSerializacjaDanych& /*stream*/) override {}

private:
    void Log(char what) {
        *log_ += name_;
        *log_ += what;
        *log_ += ' ';
    }
    char name_;
    std::string* log_;
};

class ParamBucketTest : public testing::Test {
protected:
    TVirtVarkParamBucket bucket{TVirtVarkParamBucket::kModelCapacity};
    std::string log;
    Recorder a{'A', log};
    Recorder b{'B', log};
    Recorder c{'C', log};
};

TEST_F(ParamBucketTest, CapacityBoundsRegistrationAndLookup) {
    bucket.RegisterParam(&a, 9999, "Par_Last");
    TVirtualVarkInternalParam* found = nullptr;
    EXPECT_TRUE(bucket.FindParam(9999, found));
    EXPECT_EQ(found, &a);
    EXPECT_EQ(a.GetNumber(), 9999);

    EXPECT_THROW(bucket.RegisterParam(&b, 10000, "Par_Beyond"), std::out_of_range);
    EXPECT_FALSE(bucket.FindParam(10000, found));
    EXPECT_EQ(found, nullptr);
    EXPECT_FALSE(bucket.FindParam(0xFFFFFFFFU, found));
    EXPECT_EQ(bucket.GetMaxNumber(), 9999U);
    EXPECT_EQ(bucket.GetAllParams().size(), 10000U);
    EXPECT_EQ(bucket.GetAllParams()[9999], &a);

    TVirtualVarkInternalParam* object = &a;
    EParamBucketInfo state = EParamBucketInfo::Registered;
    std::string name = "x";
    bool requested = true;
    bucket.GetEntry(10000, object, state, name, requested);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(state, EParamBucketInfo::Free);
    EXPECT_EQ(name, "");
    EXPECT_FALSE(requested);

    TVirtVarkParamBucket tiny(0);
    tiny.RegisterParam(&b, 0, "only");
    EXPECT_THROW(tiny.RegisterParam(&c, 1, "none"), std::out_of_range);
    EXPECT_THROW(bucket.RegisterParam(nullptr, 5, "nothing"), std::invalid_argument);
}

TEST_F(ParamBucketTest, OnlyAvailableObjectsAreHandedOut) {
    bucket.RegisterParam(&a, 10, "Par_A");
    EXPECT_TRUE(a.IsAvailable());
    TVirtualVarkInternalParam* found = nullptr;

    bucket.DisableParam(&a, 999); // the number is not consulted
    EXPECT_FALSE(bucket.FindParam(10, found));
    EXPECT_EQ(found, nullptr);

    TVirtualVarkInternalParam* object = nullptr;
    EParamBucketInfo state = EParamBucketInfo::Free;
    std::string name;
    bool requested = true;
    bucket.GetEntry(10, object, state, name, requested);
    EXPECT_EQ(object, &a) << "a disabled object stays registered";
    EXPECT_EQ(state, EParamBucketInfo::Registered);
    EXPECT_EQ(name, "Par_A");
    EXPECT_FALSE(requested);

    bucket.EnableParam(&a, 10);
    EXPECT_TRUE(bucket.FindParam(10, found));
    bucket.GetEntry(10, object, state, name, requested);
    EXPECT_TRUE(requested);

    EXPECT_FALSE(bucket.FindParam(11, found)) << "a free number";
    bucket.GetEntry(11, object, state, name, requested);
    EXPECT_FALSE(requested);
    EXPECT_EQ(state, EParamBucketInfo::Free);
}

TEST_F(ParamBucketTest, MaxNumberIsTheHighestNumberNotTheCount) {
    EXPECT_EQ(bucket.GetMaxNumber(), 0U);
    bucket.RegisterParam(&a, 700, "a");
    bucket.RegisterParam(&b, 30, "b");
    EXPECT_EQ(bucket.GetMaxNumber(), 700U);
}

TEST_F(ParamBucketTest, CycleRunsInRegistrationOrderOverDisabledObjectsToo) {
    Counter converted;
    bucket.OnParamsConverted.Add(&converted, &Counter::Hit);
    bucket.ConvertAll();
    EXPECT_EQ(converted.count, 1) << "an empty registry still announces the conversion";

    bucket.RegisterParam(&c, 1, "c");
    bucket.RegisterParam(&a, 300, "a");
    bucket.RegisterParam(&b, 2, "b");
    bucket.DisableParam(&a, 300);
    bucket.BeginCycleAll();
    bucket.AttachAll(nullptr);
    bucket.ConvertAll();
    EXPECT_EQ(log, "Cb Ab Bb Ca Aa Ba Cd Ad Bd ");
    EXPECT_EQ(converted.count, 2);
}

TEST_F(ParamBucketTest, AnObjectRegisteredAgainTakesPartInTheCycleOnce) {
    bucket.RegisterParam(&a, 1, "a");
    bucket.RegisterParam(&b, 2, "b");
    bucket.RegisterParam(&a, 1, "a again");
    bucket.RegisterParam(&a, 3, "a as an alias");
    bucket.BeginCycleAll();
    EXPECT_EQ(log, "Ab Bb ");
    TVirtualVarkInternalParam* found = nullptr;
    EXPECT_TRUE(bucket.FindParam(3, found));
    EXPECT_EQ(found, &a);

    // The fault this prevents: a second BeginCycle in one cycle erased the change signal
    // of a transfer request (one that marks no bytes, as a suppressed one).
    TestScalar param(1, 1);
    bucket.RegisterParam(&param, 40, "p");
    bucket.RegisterParam(&param, 40, "p");
    bucket.BeginCycleAll();
    bucket.ConvertAll();
    param.SuppressNextTransfer();
    param.SetValue(3);
    bucket.BeginCycleAll();
    bucket.ConvertAll();
    EXPECT_TRUE(param.IsChanged());
}

TEST_F(ParamBucketTest, CommandsAreRegisteredLikeParameters) {
    TVVCmd_templateSimple command(nullptr);
    bucket.RegisterParam(&command, 5000, "Cmd_Start");
    TVirtualVarkInternalParam* found = nullptr;
    ASSERT_TRUE(bucket.FindParam(5000, found));
    EXPECT_NE(dynamic_cast<TAVirtualVarkCommandHandler*>(found), nullptr);
    EXPECT_EQ(dynamic_cast<TAVirtualVarkScalarParam*>(found), nullptr);
}

// The periodic cycle is left out while it would change nothing; anything that reaches a
// parameter, the link coming or going, or a new object brings it back at once.
TEST_F(ParamBucketTest, ThePeriodicCycleIsLeftOutOnlyWhileNothingReachesASettledRegistry) {
    TestByteParam speed{nullptr, 0, 255, 1};
    Test2D map{2, 2};
    bucket.RegisterParam(&speed, 1, "Par_Speed");
    bucket.RegisterParam(&map, 2, "Par_Map");
    bool connected = false;
    const auto settle = [&] {
        bucket.CycleAll(connected);
        bucket.CycleAll(connected);
    };
    settle();
    std::uint64_t full = bucket.GetFullCycleCount();
    std::uint64_t some = bucket.GetPartialCycleCount();
    bucket.CycleAll(connected);
    EXPECT_EQ(bucket.GetFullCycleCount() + bucket.GetPartialCycleCount(), full + some) << "nothing to do";
    EXPECT_FALSE(speed.IsChanged());

    // What a parameter counts names it: its cycle visits it alone. The link, and a change
    // counted without its object, reach every object.
    const struct {
        const char* what;
        std::function<void()> reach;
        std::function<bool()> shown;
        bool everyObject;
    } cases[] = {
        {"an answer's byte", [&] { speed.SetByte(0, 7); },
         [&] { return speed.IsChanged() && speed.GetValue() == 7.0; }, false},
        {"a value set", [&] { speed.SetValue(9); }, [&] { return speed.IsChanged(); }, false},
        {"a map's bytes", [&] { map.MarkBytesChanged(); }, [&] { return map.IsChanged(); }, false},
        {"a change marked", [&] { speed.MarkChanged(); }, [&] { return speed.IsChanged(); }, false},
        {"a change counted without its object", [] { CountParamChange(); }, [] { return true; }, true},
        {"the link coming", [&] { connected = true; }, [] { return true; }, true},
        {"the link going", [&] { connected = false; }, [] { return true; }, true},
    };
    for (const auto& reaching : cases) {
        settle();
        full = bucket.GetFullCycleCount();
        some = bucket.GetPartialCycleCount();
        reaching.reach();
        bucket.CycleAll(connected);
        EXPECT_EQ(bucket.GetFullCycleCount(), full + (reaching.everyObject ? 1 : 0)) << reaching.what;
        EXPECT_EQ(bucket.GetPartialCycleCount(), some + (reaching.everyObject ? 0 : 1)) << reaching.what;
        EXPECT_TRUE(reaching.shown()) << reaching.what;
    }

    settle();
    full = bucket.GetFullCycleCount();
    bucket.RegisterParam(&a, 3, "Par_Recorder");
    log.clear();
    bucket.CycleAll(connected);
    bucket.CycleAll(connected);
    EXPECT_EQ(bucket.GetFullCycleCount(), full + 1) << "a new object";
    EXPECT_EQ(log, "Ab Ad Ab Ad ") << "an object that cannot tell is cycled every time";
}

// A registry's object that says when it changes, and is settled once its change is decoded.
class Settling : public TVirtualVarkInternalParam {
public:
    Settling(char name, std::string& log) : name_(name), log_(&log) {}
    /// A change of this object, as an answer or a write makes one.
    void Touch() {
        dirty_ = true;
        CountOwnChange();
    }
    /// A change counted without naming the object.
    void TouchUnnamed() {
        dirty_ = true;
        CountParamChange();
    }
    std::function<void()> onDecoded;
    [[nodiscard]] bool IsSettled() const override { return !dirty_; }
    void BeginCycle() override { *log_ += std::string(1, name_) + "b "; }
    void AttachController(TAVirtualVark* /*controller*/) override {}
    void DecodeBytes() override {
        *log_ += std::string(1, name_) + "d ";
        if (dirty_) {
            dirty_ = false;
            if (onDecoded) {
                onDecoded();
            }
        }
    }
    void EncodeValues() override {}
    [[nodiscard]] std::string GetClassName() const override { return "Settling"; }
    void SaveToStream(TSerializacjaDanych& /*stream*/) const override {}
    void LoadFromStream(TSerializacjaDanych& /*stream*/) override {}

private:
    char name_;
    std::string* log_;
    bool dirty_ = false;
};

// While every change counted names its object, a cycle visits those objects alone and the ones
// the cycle before left unsettled, in the order of the registry, with an object further on
// that changes while they are decoded (as a cycle over every object would decode it in this
// cycle) but not one before (decoded in the next, as there too); a change counted without its
// object, or the link's change, has the cycle ask every object.
TEST_F(ParamBucketTest, ACycleVisitsOnlyTheObjectsThatSaidTheyChanged) {
    Settling first{'P', log};
    Settling second{'Q', log};
    Settling third{'R', log};
    TestByteParam speed{nullptr, 0, 255, 1};
    bucket.RegisterParam(&first, 1, "Par_First");
    bucket.RegisterParam(&second, 2, "Par_Second");
    bucket.RegisterParam(&speed, 3, "Par_Speed");
    bucket.RegisterParam(&third, 4, "Par_Third");
    const auto cycle = [&] {
        log.clear();
        bucket.CycleAll(true);
        return log;
    };
    for (int i = 0; i < 3; ++i) {
        (void)cycle();
    }
    EXPECT_EQ(cycle(), "") << "settled";

    third.Touch();
    second.Touch();
    EXPECT_EQ(cycle(), "Qb Rb Qd Rd ") << "in the registry's order";
    EXPECT_EQ(cycle(), "") << "both settled by their decoding";

    // Decoding the second changes the third (further on) and the first (before it).
    second.onDecoded = [&] {
        third.Touch();
        first.Touch();
    };
    second.Touch();
    EXPECT_EQ(cycle(), "Qb Qd Rd ") << "the third in the same cycle";
    EXPECT_EQ(cycle(), "Pb Pd ") << "the first in the next";
    EXPECT_EQ(cycle(), "");
    // Decoding the second changes the first without naming it: every object is asked
    // whether it is settled, and the next cycle finds the first.
    second.onDecoded = [&] { first.TouchUnnamed(); };
    second.Touch();
    EXPECT_EQ(cycle(), "Qb Qd ");
    EXPECT_EQ(cycle(), "Pb Pd ");
    EXPECT_EQ(cycle(), "");
    second.onDecoded = nullptr;

    // An answer's byte: decoded and shown, then its change state ended, each cycle over the
    // parameter alone.
    const std::uint64_t full = bucket.GetFullCycleCount();
    speed.SetByte(0, 7);
    EXPECT_EQ(cycle(), "");
    EXPECT_TRUE(speed.IsChanged());
    EXPECT_EQ(speed.GetValue(), 7.0);
    EXPECT_EQ(cycle(), "");
    EXPECT_FALSE(speed.IsChanged());
    EXPECT_TRUE(bucket.HoldsNoChange());
    EXPECT_EQ(bucket.GetFullCycleCount(), full);

    CountParamChange();
    EXPECT_EQ(cycle(), "Pb Qb Rb Pd Qd Rd ") << "a change without its object";
    EXPECT_EQ(cycle(), "");
    log.clear();
    bucket.CycleAll(false);
    EXPECT_EQ(log, "Pb Qb Rb Pd Qd Rd ") << "the link gone";
}

} // namespace
