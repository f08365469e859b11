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
    bucket.CycleAll(connected);
    EXPECT_EQ(bucket.GetFullCycleCount(), full) << "nothing to do";
    EXPECT_FALSE(speed.IsChanged());

    const struct {
        const char* what;
        std::function<void()> reach;
        std::function<bool()> shown;
    } cases[] = {
        {"an answer's byte", [&] { speed.SetByte(0, 7); },
         [&] { return speed.IsChanged() && speed.GetValue() == 7.0; }},
        {"a value set", [&] { speed.SetValue(9); }, [&] { return speed.IsChanged(); }},
        {"a map's bytes", [&] { map.MarkBytesChanged(); }, [&] { return map.IsChanged(); }},
        {"a change marked", [&] { speed.MarkChanged(); }, [&] { return speed.IsChanged(); }},
        {"the link coming", [&] { connected = true; }, [] { return true; }},
        {"the link going", [&] { connected = false; }, [] { return true; }},
    };
    for (const auto& reaching : cases) {
        settle();
        full = bucket.GetFullCycleCount();
        reaching.reach();
        bucket.CycleAll(connected);
        EXPECT_EQ(bucket.GetFullCycleCount(), full + 1) << reaching.what;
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

// The cycle after an answer's goes over the objects that answer left unsettled alone, and
// ends their change states; a count between the two, or one made while the answer is heard,
// has the next cycle ask every object again.
TEST_F(ParamBucketTest, TheCycleAfterAnAnswerVisitsOnlyWhatItLeftUnsettled) {
    TestByteParam speed{nullptr, 0, 255, 1};
    TestByteParam other{nullptr, 0, 255, 1};
    Test2D map{2, 2};
    bucket.RegisterParam(&speed, 1, "Par_Speed");
    bucket.RegisterParam(&other, 2, "Par_Other");
    bucket.RegisterParam(&map, 3, "Par_Map");
    const auto settle = [&] {
        for (int i = 0; i < 3; ++i) {
            bucket.CycleAll(true);
        }
    };
    settle();
    std::uint64_t full = bucket.GetFullCycleCount();
    std::uint64_t partial = bucket.GetPartialCycleCount();
    speed.SetByte(0, 7);
    bucket.CycleAll(true);
    EXPECT_TRUE(speed.IsChanged());
    bucket.CycleAll(true);
    EXPECT_FALSE(speed.IsChanged());
    EXPECT_EQ(bucket.GetFullCycleCount(), full + 1) << "the answer's cycle";
    EXPECT_EQ(bucket.GetPartialCycleCount(), partial + 1) << "the one that ends its change state";
    EXPECT_TRUE(bucket.HoldsNoChange());

    // Counted between the answer's cycle and the next: every object is asked.
    speed.SetByte(0, 8);
    bucket.CycleAll(true);
    map.MarkBytesChanged();
    full = bucket.GetFullCycleCount();
    bucket.CycleAll(true);
    EXPECT_EQ(bucket.GetFullCycleCount(), full + 1);
    EXPECT_TRUE(map.IsChanged());
    EXPECT_FALSE(speed.IsChanged());

    // A value set by someone who hears the answer, while its cycle runs, is shown changed
    // by the next cycle, and its change state ends in the one after.
    struct TFollower {
        TestByteParam* follows;
        void OnValueChanged() { follows->SetValue(follows->GetValue() + 1.0); }
    } follower{&other};
    settle();
    speed.OnValueChanged.Add(&follower, &TFollower::OnValueChanged);
    speed.SetByte(0, 9);
    bucket.CycleAll(true);
    EXPECT_TRUE(speed.IsChanged());
    bucket.CycleAll(true);
    EXPECT_TRUE(other.IsChanged()) << "the write asked while the answer was heard";
    EXPECT_FALSE(speed.IsChanged());
    bucket.CycleAll(true);
    EXPECT_FALSE(other.IsChanged());
    EXPECT_TRUE(bucket.HoldsNoChange());
    speed.OnValueChanged.Remove(&follower, &TFollower::OnValueChanged);
}

} // namespace
