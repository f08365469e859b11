/*
 * Checks how parameter values relate to the bytes below them and to the cycle that reports
 * changes. Setting a scalar value encodes it into byte 0, asks for a transfer and fires
 * OnTransferRequested; a cycle of BeginCycle and DecodeBytes then decides whether the parameter
 * counts as changed and fires OnValueChanged. The two-series parameter shares the cycle, but its
 * base setters neither write bytes nor request a transfer. Copying between parameters is tested
 * for both kinds.
 */
#include "TVirtualVarkScalarParam.h"
#include "ParamsTestDoubles.h"
#include "TVirtualVark2DParam.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <stdexcept>

namespace {

// A registry-like cycle over one parameter.
template <class T> void Cycle(T& param) {
    // BeginCycle has to come first: it settles the change state for the new cycle, and DecodeBytes
    // then announces the change.
    param.BeginCycle();
    param.DecodeBytes();
}

class ScalarParamTest : public testing::Test {
protected:
    void SetUp() override {
        param.OnValueChanged.Add(&valueChanged, &Counter::Hit);
        param.OnTransferRequested.Add(&transferRequested, &Counter::Hit);
    }

    TVirtualVarkTransmissionQueue queue;
    std::shared_ptr<TestFramePacket> packet = std::make_shared<TestFramePacket>(&queue, 10);
    // Two values over one byte, so value 1 exists without a byte of its own.
    TestScalar param{2, 1, packet};
    Counter valueChanged;
    Counter transferRequested;
};

TEST_F(ScalarParamTest, ChangeStateBelongsToOneCycle) {
    EXPECT_TRUE(param.IsChanged()) << "a new parameter";
    Cycle(param);
    EXPECT_TRUE(param.IsChanged()) << "its first cycle decodes the bytes it starts with";
    EXPECT_EQ(valueChanged.count, 1);
    Cycle(param);
    EXPECT_FALSE(param.IsChanged());
    EXPECT_EQ(valueChanged.count, 1);

    // A local write: changed in the next cycle, announced once.
    param.SetValue(5);
    EXPECT_TRUE(param.IsTransferRequested());
    Cycle(param);
    EXPECT_TRUE(param.IsChanged());
    EXPECT_FALSE(param.IsTransferRequested());
    EXPECT_EQ(valueChanged.count, 2);
    Cycle(param);
    EXPECT_FALSE(param.IsChanged());

    // An answer that brings other bytes (after the write was confirmed).
    packet->OnSucceeded.Fire();
    // The earlier SetValue locked the parameter, and an answer arriving under the lock is dropped;
    // that is why success is fired before this byte is set.
    param.SetByte(0, 9);
    Cycle(param);
    EXPECT_TRUE(param.IsChanged());
    EXPECT_EQ(valueChanged.count, 3);

    // Marking and attaching after the cycle began count for this cycle.
    param.BeginCycle();
    // Set after BeginCycle, the mark survives into DecodeBytes of the same cycle, which raises the
    // count from 3 to 4 although no byte changed.
    param.MarkChanged();
    EXPECT_TRUE(param.IsChanged());
    param.DecodeBytes();
    EXPECT_EQ(valueChanged.count, 4);
    Cycle(param);
    param.AttachController(nullptr);
    EXPECT_TRUE(param.IsChanged());
    EXPECT_TRUE(param.BytesChangedFlag());
}

TEST_F(ScalarParamTest, TheBaseClassWritesTheLowByteOfValueZero) {
    struct Case {
        double value;
        std::uint8_t byte;
    };
    // The fraction is cut toward zero and the low eight bits are kept: -1.5 becomes -1 and so 255,
    // 511.7 becomes 511 and so 255, 256 becomes 0. NaN has no integer value and is expected as 0.
    for (const Case& c : {Case{3.9, 3}, Case{-1.5, 255}, Case{256.0, 0}, Case{511.7, 255}, Case{-256.0, 0},
                          Case{std::numeric_limits<double>::quiet_NaN(), 0}}) {
        param.SetValue(c.value);
        EXPECT_EQ(param.GetByte(0), c.byte) << c.value;
    }
    param.SetValue(7);
    param.SetValueAt(1, 200);
    EXPECT_EQ(param.GetByte(0), 7) << "value 1 does not reach byte 0";
    EXPECT_EQ(param.GetValueAt(1), 200);
    // Six table cases, the write of 7 and the write to value 1 make 8. A request is counted even
    // where byte 0 keeps its value, as with NaN after -256.
    EXPECT_EQ(transferRequested.count, 8);
}

TEST_F(ScalarParamTest, OutOfRangeWritesChangeNothingAndRequestNothing) {
    EXPECT_THROW(param.SetValueAt(2, 1), std::out_of_range);
    EXPECT_THROW((void)param.GetValueAt(2), std::out_of_range);
    // Here value 0 exists but byte 0 does not, so the write raises while encoding and must leave
    // no pending state behind.
    TestScalar noBytes(1, 0, packet);
    EXPECT_THROW(noBytes.SetValue(1), std::out_of_range);
    EXPECT_FALSE(noBytes.IsWritePending());
    TestScalar noValues(0, 1, packet);
    EXPECT_THROW((void)noValues.GetValue(), std::out_of_range);
    EXPECT_FALSE(param.IsWritePending());
    EXPECT_FALSE(queue.Contains(packet.get()));
    EXPECT_EQ(transferRequested.count, 0);
}

TEST_F(ScalarParamTest, ASuppressedTransferSendsNothingOnce) {
    // The suppression covers one write: the value and the request event go through, but nothing is
    // queued, pending or locked. The next SetValue sends normally.
    param.SuppressNextTransfer();
    param.SetValue(4);
    EXPECT_FALSE(queue.Contains(packet.get()));
    EXPECT_FALSE(param.IsTransferPending());
    EXPECT_FALSE(param.IsWritePending());
    EXPECT_FALSE(param.IsLocked());
    EXPECT_TRUE(param.IsTransferRequested());
    EXPECT_EQ(transferRequested.count, 1);
    EXPECT_EQ(param.GetByte(0), 4) << "the change is kept";

    param.SetValue(6);
    EXPECT_TRUE(queue.Contains(packet.get()));
    EXPECT_TRUE(param.IsTransferPending());
    EXPECT_EQ(transferRequested.count, 2);
}

TEST_F(ScalarParamTest, TransferRequestedFiresAfterTheRefusalIsTold) {
    struct Observer {
        TestScalar* param = nullptr;
        // Starts as true so that the test also fails if the event never arrives.
        bool pendingWhenTold = true;
        void Look() { pendingWhenTold = param->IsTransferPending(); }
    } observer{&param};
    param.OnTransferRequested.Add(&observer, &Observer::Look);
    // The refusal happens inside SetValue, so the rollback is complete by the time the observer
    // looks.
    queue.BlockAndReject();
    param.SetValue(9);
    EXPECT_FALSE(observer.pendingWhenTold);
    EXPECT_EQ(param.GetByte(0), 0) << "rolled back";
}

TEST_F(ScalarParamTest, CopyValuesGoesThroughTheSetterOfTheSameKindAndSize) {
    TestScalar source(2, 1);
    source.SetValueAt(0, 11);
    source.SetValueAt(1, 12);
    ASSERT_TRUE(param.CopyValuesFrom(&source));
    EXPECT_EQ(param.GetValueAt(0), 11);
    EXPECT_EQ(param.GetValueAt(1), 12);
    EXPECT_EQ(transferRequested.count, 2) << "each value requests a transfer";

    // Differs in the number of values, and the curve below in kind. Both copies must be refused
    // before the first value is set, which the unchanged request count shows.
    TestScalar other(3, 1);
    Test2D curve(2, 2);
    EXPECT_FALSE(param.CopyValuesFrom(&other));
    EXPECT_FALSE(param.CopyValuesFrom(&curve));
    EXPECT_FALSE(param.CopyValuesFrom(nullptr));
    EXPECT_EQ(transferRequested.count, 2);
}

TEST(ParamFaces, OneObjectIsReachedThroughEachOfItsFaces) {
    auto param = std::make_shared<TestByteParam>(nullptr, 0, 10, 1);
    TVirtualVarkInternalParam* registered = param.get();
    auto* scalar = dynamic_cast<TAVirtualVarkScalarParam*>(registered);
    // Casts sideways from the common base to another face of the same object, so the value set
    // through one face shows as a byte through the other.
    auto* hard = dynamic_cast<TVirtualVarkHardParameter*>(registered);
    ASSERT_NE(scalar, nullptr);
    ASSERT_NE(hard, nullptr);
    scalar->SetValue(7);
    EXPECT_EQ(hard->GetByte(0), 7);
    EXPECT_EQ(dynamic_cast<TAVirtualVark2DParam*>(registered), nullptr);
    EXPECT_EQ(registered->GetClassName(), "TVirtualVarkScalarParam");
}

TEST(TwoSeriesParam, ChangeStateAndCopy) {
    Test2D a(3, 2);
    Counter changed;
    a.OnValueChanged.Add(&changed, &Counter::Hit);
    Cycle(a);
    EXPECT_TRUE(a.IsChanged());
    Cycle(a);
    EXPECT_FALSE(a.IsChanged());
    // The setters store the numbers without marking a change, so the following cycle reports none;
    // MarkBytesChanged is what makes a later one count.
    a.SetX(2, 5);
    a.SetY(1, 6);
    EXPECT_EQ(a.GetX(2), 5);
    EXPECT_EQ(a.GetY(1), 6);
    EXPECT_FALSE(a.IsTransferRequested());
    EXPECT_FALSE(a.IsWritePending()) << "the base class writes nothing to the controller";
    Cycle(a);
    EXPECT_FALSE(a.IsChanged());
    a.MarkBytesChanged();
    Cycle(a);
    EXPECT_TRUE(a.IsChanged());
    // One announcement from the first cycle and one from the cycle after MarkBytesChanged.
    EXPECT_EQ(changed.count, 2);
    EXPECT_THROW(a.SetX(3, 1), std::out_of_range);
    EXPECT_THROW((void)a.GetY(2), std::out_of_range);

    Test2D b(3, 2);
    ASSERT_TRUE(b.CopyValuesFrom(&a));
    EXPECT_EQ(b.GetX(2), 5);
    EXPECT_EQ(b.GetY(1), 6);
    // Each of these differs in one respect: the number of X entries, the number of Y entries, or
    // the kind of parameter.
    Test2D otherX(2, 2);
    Test2D otherY(3, 3);
    TestScalar scalar(3, 1);
    EXPECT_FALSE(b.CopyValuesFrom(&otherX));
    EXPECT_FALSE(b.CopyValuesFrom(&otherY));
    EXPECT_FALSE(b.CopyValuesFrom(&scalar));
    EXPECT_EQ(b.GetX(2), 5);
    EXPECT_EQ(a.GetClassName(), "TVirtualVark2DParam");
}

} // namespace
