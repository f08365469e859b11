/*
 * Drives a parameter that holds a row of bytes and a row of bits, and checks what a write, the
 * packet's outcome and a settings record do to them. A write changes the row at once, keeps the
 * earlier state for a rollback, locks the parameter and queues the packet; the tests then fire
 * OnSucceeded or OnFailed by hand to settle it. The record tests build their input with Body and
 * rewind the stream before reading. Many cases call ClearFlags first, so that a flag seen later
 * can only come from the step under test.
 */
#include "TVirtualVarkHardParameter.h"
#include "ParamsTestDoubles.h"
#include "TSerializacjaDanych.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// A parameter of two bytes and two bits on a packet that only the test fires.
class HardParamTest : public testing::Test {
protected:
    // The rows start as bytes 0x11 and 0x22 and bits 0 and 1, bit 0 being left at its initial
    // value. ClearFlags comes last because the setters above raise the changed flag.
    void SetUp() override {
        param.SetByte(0, 0x11);
        param.SetByte(1, 0x22);
        param.SetBit(1, 1);
        param.ClearFlags();
    }
    // Bytes come first here and bits second, the reverse of the order in a record body.
    [[nodiscard]] std::vector<std::uint8_t> Row() const {
        return {param.GetByte(0), param.GetByte(1), param.GetBit(0), param.GetBit(1)};
    }

    // The queue is declared first because the packet takes its address, and the parameter last
    // because its destructor unsubscribes from the packet.
    TVirtualVarkTransmissionQueue queue;
    std::shared_ptr<TestFramePacket> packet = std::make_shared<TestFramePacket>(&queue, 10);
    TestHardParam param{2, 2, packet};
};

TEST_F(HardParamTest, FailureAfterSeveralWritesRestoresTheStateBeforeTheFirst) {
    param.WriteByte(0, 0x33);
    param.WriteBit(0, 1);
    param.WriteByte(1, 0x44);
    EXPECT_TRUE(param.IsWritePending());
    EXPECT_TRUE(param.IsTransferPending());
    EXPECT_TRUE(param.IsLocked());
    EXPECT_TRUE(queue.Contains(packet.get()));
    // WriteByte has already raised the flags, so they are cleared here to prove that the rollback
    // itself reports changed bytes.
    param.ClearFlags();

    packet->OnFailed.Fire();

    // Only the first write takes the copy: had each write taken its own, the failure would bring
    // back 0x33 in byte 0 instead of 0x11.
    EXPECT_EQ(Row(), (std::vector<std::uint8_t>{0x11, 0x22, 0, 1}));
    EXPECT_TRUE(param.BytesChangedFlag());
    // The restored bytes must not be encoded over from the local value, so the rollback reports a
    // change without arming the re-encoding.
    EXPECT_FALSE(param.ReEncodeFlag());
    EXPECT_FALSE(param.IsWritePending());
    EXPECT_FALSE(param.IsTransferPending());
    EXPECT_FALSE(param.IsLocked());
}

TEST_F(HardParamTest, SuccessKeepsTheWrittenBytesAndTheNextWriteTakesAFreshCopy) {
    param.WriteByte(0, 0x33);
    packet->OnSucceeded.Fire();
    EXPECT_EQ(Row(), (std::vector<std::uint8_t>{0x33, 0x22, 0, 1}));
    EXPECT_FALSE(param.IsWritePending());
    EXPECT_FALSE(param.IsLocked());

    // Success has dropped the copy holding 0x11, so this write saves 0x33 and the failure goes
    // back to that.
    param.WriteByte(0, 0x55);
    packet->OnFailed.Fire();
    EXPECT_EQ(param.GetByte(0), 0x33);
}

TEST_F(HardParamTest, FailureWithoutAPendingWriteOnlyClearsTheFlags) {
    // The write is begun and then dropped, so the failure finds no copy to restore. It must still
    // leave the parameter unlocked, with no change reported.
    param.BeginWrite();
    param.ClearPending();
    packet->OnFailed.Fire();
    EXPECT_EQ(Row(), (std::vector<std::uint8_t>{0x11, 0x22, 0, 1}));
    EXPECT_FALSE(param.BytesChangedFlag());
    EXPECT_FALSE(param.IsWritePending());
    EXPECT_FALSE(param.IsLocked());
    EXPECT_FALSE(param.IsTransferPending());
}

TEST_F(HardParamTest, AnswersAreDroppedWhileLockedAndTakenAfterwards) {
    param.WriteByte(0, 0x33);
    param.ClearFlags();
    param.SetByte(0, 0x99);
    // Mask 0x80 is set in 0xFF, so without the lock this call would turn bit 0 into 1.
    param.SetBitFromByte(0, 0xFF, 0x80);
    EXPECT_EQ(param.GetByte(0), 0x33);
    EXPECT_EQ(param.GetBit(0), 0);
    EXPECT_FALSE(param.BytesChangedFlag());

    param.Unlock();
    EXPECT_TRUE(param.IsWritePending()) << "Unlock leaves the write state alone";
    param.SetByte(0, 0x99);
    EXPECT_EQ(param.GetByte(0), 0x99);
    EXPECT_TRUE(param.BytesChangedFlag());
    EXPECT_FALSE(param.ReEncodeFlag()) << "the controller's byte goes back as it came";
}

// Values received through the setters are already in the controller's form; a local write is the
// one that has to be encoded again.
TEST_F(HardParamTest, OnlyALocalWriteArmsReEncoding) {
    param.ClearFlags();
    param.SetByte(0, 0x42);
    param.SetBitFromByte(0, 0xFF, 0x80);
    EXPECT_FALSE(param.ReEncodeFlag());
    param.WriteByte(0, 0x43);
    EXPECT_TRUE(param.ReEncodeFlag());
}

TEST_F(HardParamTest, WithoutLockDuringWriteAnswersStillArrive) {
    param.SetLockDuringWrite(false);
    // With locking off the write still goes out, but an answer arriving meanwhile replaces 0x33
    // with 0x44.
    param.WriteByte(0, 0x33);
    EXPECT_FALSE(param.IsLocked());
    param.SetByte(0, 0x44);
    EXPECT_EQ(param.GetByte(0), 0x44);
}

TEST_F(HardParamTest, AnEqualAnswerChangesNoFlag) {
    param.SetByte(0, 0x11);
    param.SetBit(1, 1);
    EXPECT_FALSE(param.BytesChangedFlag());
    EXPECT_FALSE(param.ReEncodeFlag());
}

TEST_F(HardParamTest, IndexesOutsideTheRowsRaiseAndChangeNothing) {
    // Both rows have two entries, so index 2 is the first one outside.
    EXPECT_THROW(param.SetByte(2, 1), std::out_of_range);
    EXPECT_THROW(param.SetBitFromByte(2, 1, 1), std::out_of_range);
    EXPECT_THROW((void)param.GetByte(2), std::out_of_range);
    EXPECT_THROW((void)param.GetBit(2), std::out_of_range);
    std::uint8_t target = 0;
    // Mask 4 is a single bit, so the index is checked and raises. Mask 5 is 4 + 1, which returns
    // before the index matters.
    EXPECT_THROW(param.ApplyBitToByte(2, target, 4), std::out_of_range);
    EXPECT_NO_THROW(param.ApplyBitToByte(2, target, 5)) << "a mask of several bits checks no index";
    EXPECT_FALSE(param.BytesChangedFlag());
    EXPECT_THROW((void)TestHardParam(0, 1).GetFirstByte(), std::out_of_range);
    EXPECT_EQ(param.GetFirstByte(), 0x11U);
}

TEST(HardParamBits, SingleBitMasksOnly) {
    struct Case {
        std::uint8_t source, mask, expected;
    };
    // 0xBF has every bit except 0x40 and gives 0. Masks 3 and 0 are not single bits, so they give
    // 0 even for a source of 0xFF.
    for (const Case& c : {Case{0x40, 0x40, 1}, Case{0xBF, 0x40, 0}, Case{0xFF, 3, 0}, Case{0xFF, 0, 0},
                          Case{0x80, 0x80, 1}, Case{0x01, 0x01, 1}}) {
        EXPECT_EQ(TVirtualVarkHardParameter::TestBit(c.source, c.mask), c.expected)
            << int(c.source) << " mask " << int(c.mask);
    }
    TestHardParam param(0, 1);
    // The stored bit follows the lowest bit of the argument: 3 is binary 11 and gives 1, 2 is
    // binary 10 and gives 0.
    param.SetBit(0, 3);
    EXPECT_EQ(param.GetBit(0), 1);
    param.SetBit(0, 2);
    EXPECT_EQ(param.GetBit(0), 0);
    param.SetBitFromByte(0, 0xFF, 3);
    EXPECT_EQ(param.GetBit(0), 0);
}

TEST(HardParamBits, ApplyBitToByteSetsOrClearsExactlyTheMaskBit) {
    TestHardParam param(0, 1);
    std::uint8_t target = 255;
    // The bit is 0 in a new parameter, so 64 is taken out: 255 - 64 = 191. Mask 5 then leaves the
    // target alone, and once the bit is 1 the same mask puts 64 back.
    param.ApplyBitToByte(0, target, 64);
    EXPECT_EQ(target, 191);
    param.ApplyBitToByte(0, target, 5);
    EXPECT_EQ(target, 191);
    param.SetBit(0, 1);
    param.ApplyBitToByte(0, target, 64);
    EXPECT_EQ(target, 255);
}

// With no packet there is no outcome to wait for, so a lock or a kept copy would never be
// released.
TEST(HardParamTransfer, WithoutAPacketTheChangeStaysAndNothingIsPending) {
    TestHardParam param(1, 0);
    param.ClearFlags();
    param.WriteByte(0, 7);
    EXPECT_EQ(param.GetByte(0), 7);
    EXPECT_FALSE(param.IsWritePending());
    EXPECT_FALSE(param.IsTransferPending());
    EXPECT_FALSE(param.IsLocked());
    EXPECT_TRUE(param.BytesChangedFlag());
}

TEST(HardParamTransfer, ARefusedPacketRollsBackInsideTheWrite) {
    TVirtualVarkTransmissionQueue queue;
    // The blocked queue refuses the packet during WriteByte itself, so the failure is told and the
    // byte is back at 0 before the call returns.
    queue.BlockAndReject();
    auto packet = std::make_shared<TestFramePacket>(&queue, 10);
    TestHardParam param(1, 0, packet);
    Counter failed;
    packet->OnFailed.Add(&failed, &Counter::Hit);
    param.WriteByte(0, 7);
    EXPECT_EQ(param.GetByte(0), 0);
    EXPECT_FALSE(param.IsTransferPending());
    EXPECT_FALSE(param.IsLocked());
    EXPECT_EQ(failed.count, 1);
}

TEST(HardParamLifetime, NoEventReachesADestroyedOrMovedParameter) {
    TVirtualVarkTransmissionQueue queue;
    auto packet = std::make_shared<TestFramePacket>(&queue, 10);
    auto other = std::make_shared<TestFramePacket>(&queue, 10);
    // The packet may have subscribers of its own, so the counts are compared with this baseline.
    // It is read from OnFailed and used for OnSucceeded too, which relies on both starting equal.
    const int own = packet->OnFailed.GetCount();
    {
        TestHardParam param(1, 0, packet);
        param.WriteByte(0, 3);
        EXPECT_EQ(packet->OnFailed.GetCount(), own + 1);
    }
    EXPECT_EQ(packet->OnFailed.GetCount(), own);
    EXPECT_EQ(packet->OnSucceeded.GetCount(), own);
    packet->OnFailed.Fire(); // reaches nobody (the sanitizer build would catch it)
    packet->OnSucceeded.Fire();

    TestHardParam moved(1, 0, packet);
    // SetPacket has to move the subscriptions as well as the pointer; otherwise a failure of the
    // old packet would undo a write sent through the new one.
    moved.SetPacket(other);
    moved.WriteByte(0, 9);
    packet->OnFailed.Fire();
    EXPECT_EQ(moved.GetByte(0), 9) << "the old packet no longer rolls it back";
    other->OnFailed.Fire();
    EXPECT_EQ(moved.GetByte(0), 0);
    EXPECT_EQ(moved.GetPacket(), other.get());
}

TEST(HardParamLifetime, TheParameterKeepsItsPacketAlive) {
    TVirtualVarkTransmissionQueue queue;
    auto packet = std::make_shared<TestFramePacket>(&queue, 10);
    std::weak_ptr<TestFramePacket> watch = packet;
    auto param = std::make_unique<TestHardParam>(1, 0, packet);
    // Drops the test's own reference, so from here the parameter's shared ownership is all that
    // keeps the packet alive.
    packet.reset();
    ASSERT_FALSE(watch.expired());
    param.reset(); // unsubscribes from the packet it still holds, then lets it go
    EXPECT_TRUE(watch.expired());
}

// --- the settings-record body ---

std::vector<std::uint8_t> Body(std::int32_t bits, std::int32_t bytes, const std::vector<std::uint8_t>& data) {
    // A body is the bit count, the byte count, then the data. The counts are not checked against
    // the data, which lets the tests build corrupt bodies.
    TSerializacjaDanych stream;
    stream.WriteInt32(bits);
    stream.WriteInt32(bytes);
    stream.WriteBuffer(data.data(), static_cast<int>(data.size()));
    std::vector<std::uint8_t> out(static_cast<std::size_t>(stream.GetSize()));
    stream.SetPosition(0);
    stream.ReadBuffer(out.data(), stream.GetSize());
    return out;
}

TEST_F(HardParamTest, RecordBodyRoundTrip) {
    TSerializacjaDanych stream;
    param.SaveToStream(stream);
    // Two 32-bit counts take 8 bytes, and each bit takes a whole byte just as each byte entry
    // does, giving 12.
    EXPECT_EQ(stream.GetSize(), 8 + 2 + 2);
    std::vector<std::uint8_t> written(12);
    stream.SetPosition(0);
    stream.ReadBuffer(written.data(), 12);
    EXPECT_EQ(written, Body(2, 2, {0, 1, 0x11, 0x22}));

    TestHardParam copy(2, 2);
    copy.ClearFlags();
    copy.BeginWrite(); // a lock does not keep a settings file out
    stream.SetPosition(0);
    copy.LoadFromStream(stream);
    EXPECT_EQ(stream.GetPosition(), 12);
    EXPECT_EQ(copy.GetByte(0), 0x11);
    EXPECT_EQ(copy.GetByte(1), 0x22);
    EXPECT_EQ(copy.GetBit(1), 1);
    EXPECT_TRUE(copy.BytesChangedFlag());
    EXPECT_FALSE(copy.ReEncodeFlag());
}

// A settings file loaded while a write waits or is in flight: the loaded rows are what a
// later failure of that write keeps, and they are not encoded over.
TEST_F(HardParamTest, ALoadEndsThePendingWriteSoAFailureKeepsTheLoadedRows) {
    // This write keeps a copy with 0x11 and arms re-encoding. The load has to cancel both, or the
    // failure below would bring 0x11 back over the loaded 0x55.
    param.WriteByte(0, 0x33);
    ASSERT_TRUE(param.IsWritePending());
    const std::vector<std::uint8_t> body = Body(2, 2, {1, 0, 0x55, 0x66});
    TSerializacjaDanych stream;
    stream.WriteBuffer(body.data(), static_cast<int>(body.size()));
    stream.SetPosition(0);
    param.LoadFromStream(stream);
    EXPECT_FALSE(param.IsWritePending());
    EXPECT_FALSE(param.ReEncodeFlag());

    packet->OnFailed.Fire();
    EXPECT_EQ(param.GetByte(0), 0x55);
    EXPECT_EQ(param.GetByte(1), 0x66);
    EXPECT_EQ(param.GetBit(0), 1);
    EXPECT_FALSE(param.IsLocked());
}

// A body of another layout, or a corrupt one, is passed over whole: the parameter keeps
// its rows, the stream ends up behind the body (never before where it started, never
// beyond the end), and what follows can still be read.
TEST_F(HardParamTest, MismatchedOrCorruptBodiesAreSkippedWhole) {
    struct Case {
        const char* what;
        std::int32_t bits, bytes;
        std::vector<std::uint8_t> data;
        int expectedEnd; // position after the body
    };
    // The expected end is 8 bytes of counts plus the data they claim, with a negative count taken
    // as zero and the sum held to the stream's end. Thus 1 and 2 give 8 + 1 + 2 = 11, -8 and 2
    // give 8 + 0 + 2 = 10, and 5 and 1000 stop at 11 because only three data bytes exist.
    const std::vector<Case> cases = {
        {"bit count differs", 1, 2, {1, 0xAA, 0xBB}, 11},
        {"byte count differs", 2, 3, {1, 1, 0xAA, 0xBB, 0xCC}, 13},
        {"negative bit count", -8, 2, {0xAA, 0xBB}, 10},
        {"negative byte count", 2, -100, {1, 1}, 10},
        {"both negative", -1, -1, {}, 8},
        {"counts beyond the end", 5, 1000, {1, 1, 1}, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Loading a body that does not fit must end at the same position as skipping it, so both
        // paths share one expectation.
        for (const bool skipOnly : {false, true}) {
            TSerializacjaDanych stream;
            const std::vector<std::uint8_t> body = Body(c.bits, c.bytes, c.data);
            stream.WriteBuffer(body.data(), static_cast<int>(body.size()));
            stream.SetPosition(0);
            if (skipOnly) {
                param.SkipInStream(stream);
            } else {
                param.LoadFromStream(stream);
            }
            EXPECT_EQ(stream.GetPosition(), c.expectedEnd);
            EXPECT_NO_THROW((void)stream.GetRemaining());
            EXPECT_EQ(Row(), (std::vector<std::uint8_t>{0x11, 0x22, 0, 1}));
            EXPECT_FALSE(param.BytesChangedFlag());
        }
    }
}

TEST_F(HardParamTest, SkipPassesOverAMatchingBodyAndTheNextItemFollows) {
    TSerializacjaDanych stream;
    param.SaveToStream(stream);
    stream.WriteInt32(4242);
    stream.SetPosition(0);
    // The layout matches here, yet skipping still takes no rows and moves 12 bytes on, to where
    // 4242 starts.
    param.SkipInStream(stream);
    EXPECT_EQ(stream.ReadInt32(), 4242);
}

TEST_F(HardParamTest, ABodyCutShortRaisesAndChangesNothing) {
    // The counts fit the parameter, but three data bytes follow instead of four. Bit 1 could
    // already be read as 0 and must still stay 1, so nothing may be stored until the whole body
    // has been read.
    const std::vector<std::uint8_t> body = Body(2, 2, {0, 0, 0x77});
    TSerializacjaDanych stream;
    stream.WriteBuffer(body.data(), static_cast<int>(body.size()));
    stream.SetPosition(0);
    EXPECT_THROW(param.LoadFromStream(stream), std::exception);
    EXPECT_EQ(Row(), (std::vector<std::uint8_t>{0x11, 0x22, 0, 1}));
}

TEST(HardParamRecord, BitEntriesFromAFileAreZeroOrOne) {
    TestHardParam param(0, 2);
    // An entry of 7 must not be stored raw, since a bit is expected to read as 0 or 1; it becomes
    // 1.
    const std::vector<std::uint8_t> body = Body(2, 0, {7, 0});
    TSerializacjaDanych stream;
    stream.WriteBuffer(body.data(), static_cast<int>(body.size()));
    stream.SetPosition(0);
    param.LoadFromStream(stream);
    EXPECT_EQ(param.GetBit(0), 1);
    EXPECT_EQ(param.GetBit(1), 0);
}

} // namespace
