/*
 * Checks how a request payload is built from an ordered list of entries (constant bytes, constant
 * bits, and bytes or bits of parameters) and how the packet reports the outcome of sending it.
 * Entries are added first, FinishRequest closes the list, and GetPayload then encodes the
 * parameters and appends their current bytes to the caller's buffer. Bits are packed from bit 7
 * downwards, and a byte entry after an unfilled group of bits starts a new byte. The sending tests
 * use one packet and one queue, and read results through the packet's OnFailed and OnSucceeded
 * events.
 */
#include "TVVTransmissionCombinedPacket.h"
#include "Exception.h"
#include "ParamsTestDoubles.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The first bit listed takes the highest free bit of the current byte, so a list reads like the
// binary number it makes.
void ConstBits(TVVTransmissionCombinedPacket& packet, std::initializer_list<int> bits) {
    for (const int bit : bits) {
        packet.AddConstBit(bit != 0);
    }
}

class CombinedPacketTest : public testing::Test {
protected:
    // Builds the payload into an empty buffer and checks its length against GetByteCount, which is
    // kept while entries are added and so must agree with what is really written.
    TBytes Payload() {
        TBytes out;
        packet->GetPayload(out);
        EXPECT_EQ(out.size(), static_cast<std::size_t>(packet->GetByteCount()));
        return out;
    }

    // The queue stands before the packet because the packet is built with its address. Members go
    // in reverse order, so the queue also outlives the fixture's share of the packet.
    TVirtualVarkTransmissionQueue queue;
    std::shared_ptr<TestFramePacket> packet = std::make_shared<TestFramePacket>(&queue, 10);
};

TEST_F(CombinedPacketTest, AssemblesBytesAndPackedBitsFromTheParametersCurrentRows) {
    struct Case {
        const char* what;
        std::function<void(TestFramePacket&, TestHardParam&)> build;
        TBytes expected;
    };
    const std::vector<Case> cases = {
        {"constants and a parameter's two bytes",
         [](TestFramePacket& k, TestHardParam& p) {
             k.AddConstByte(0x2A);
             k.AddConstByte(0x05);
             k.AssignAllBytes(&p);
         },
         {0x2A, 0x05, 0x12, 0x34}},
        {"seven constant bits then one parameter bit",
         [](TestFramePacket& k, TestHardParam& p) {
             // 0000001 followed by the parameter's 1 is 00000011, or 0x03.
             ConstBits(k, {0, 0, 0, 0, 0, 0, 1});
             k.AssignBit(&p, 0);
         },
         {0x03}},
        {"six constant bits then ten parameter bits",
         [](TestFramePacket& k, TestHardParam& p) {
             // 100000 and the first two parameter bits make 10000011, or 0x83. The other eight
             // parameter bits fill the next byte, 0xFF.
             ConstBits(k, {1, 0, 0, 0, 0, 0});
             for (int i = 0; i < 10; ++i) {
                 k.AssignBit(&p, i);
             }
         },
         {0x83, 0xFF}},
        {"bits between bytes, single byte entries in any order",
         [](TestFramePacket& k, TestHardParam& p) {
             k.AssignByte(&p, 1);
             k.AssignBit(&p, 0);
             // The parameter's 1 followed by 0101010 is 10101010, or 0xAA, a full byte, so the
             // next byte entry follows without a gap.
             ConstBits(k, {0, 1, 0, 1, 0, 1, 0});
             k.AssignByte(&p, 0);
         },
         {0x34, 0xAA, 0x12}},
        {"a short run of bits at the end is packed from bit 7",
         [](TestFramePacket& k, TestHardParam& p) {
             k.AddConstByte(0x01);
             // The bits 1, 0, 1 take bits 7 to 5 and the rest stays 0: 10100000, or 0xA0.
             ConstBits(k, {1, 0});
             k.AssignBit(&p, 0);
         },
         {0x01, 0xA0}},
        {"a short run of bits before a byte keeps its own byte",
         [](TestFramePacket& k, TestHardParam& p) {
             ConstBits(k, {1, 1, 1});
             k.AssignByte(&p, 0);
         },
         {0xE0, 0x12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one packet, so the entries of the case before must go first. They also
        // point to a parameter that no longer exists.
        packet->ClearEntries();
        TestHardParam param(2, 10);
        param.SetByte(0, 0x12);
        param.SetByte(1, 0x34);
        for (unsigned i = 0; i < 10; ++i) {
            // All ten bits are set while the bytes stay 0x12 and 0x34: the parameter's bits are
            // held apart from its bytes.
            param.SetBit(i, 1);
        }
        c.build(*packet, param);
        packet->FinishRequest();
        EXPECT_EQ(Payload(), c.expected);
    }
}

TEST_F(CombinedPacketTest, PayloadFollowsWhatIsAlreadyThereAndTheLatestValues) {
    TestByteParam param(packet, 0, 25.5, 0.1);
    packet->AddConstByte(0xF0);
    packet->AssignAllBytes(&param);
    packet->FinishRequest();

    // A value that only reached the converter's values is encoded when the request is built.
    param.SetValueWithoutBytes(4.2);
    // The buffer is not empty on purpose: GetPayload appends and must leave the 1, 2, 3 alone. 4.2
    // in steps of 0.1 is the last byte, 42.
    TBytes out{1, 2, 3};
    packet->GetPayload(out);
    EXPECT_EQ(out, (TBytes{1, 2, 3, 0xF0, 42}));
}

TEST_F(CombinedPacketTest, EveryParameterEntryAsksForEncodingAndEachParameterIsListedOnce) {
    TestHardParam a(2, 8);
    TestHardParam b(1, 0);
    packet->AssignByte(&a, 0);
    packet->AssignByte(&b, 0);
    packet->AssignAllBytes(&a);
    for (int i = 0; i < 8; ++i) {
        packet->AssignBit(&a, i);
    }
    packet->AssignByte(nullptr, 0);
    packet->AssignAllBytes(nullptr);
    packet->AssignBit(nullptr, 0);
    packet->FinishRequest();
    EXPECT_EQ(packet->GetParams(), (std::vector<TVirtualVarkHardParameter*>{&a, &b}));
    EXPECT_EQ(packet->GetByteCount(), 5) << "entries of none append nothing";
    (void)Payload();
    // AssignAllBytes counts as one entry for each byte, so a is encoded 1 + 2 + 8 = 11 times. The
    // payload has 1 + 1 + 2 bytes and one byte of eight packed bits, 5 in all.
    EXPECT_EQ(a.encodes, 11);
    EXPECT_EQ(b.encodes, 1);
}

TEST_F(CombinedPacketTest, IndexesOutsideAParameterAreBuildErrors) {
    TestHardParam param(1, 1);
    const auto message = [](const std::function<void()>& build) {
        try {
            build();
        } catch (const Exception& e) {
            return e.Message();
        }
        // A build that throws nothing returns this text, so the comparison fails with a readable
        // message.
        return std::string("nothing thrown");
    };
    EXPECT_EQ(message([&] { packet->AssignByte(&param, 1); }),
              "Error! TVVTransmissionCombinedPacket@AssignByte()");
    EXPECT_EQ(message([&] { packet->AssignByte(&param, -1); }),
              "Error! TVVTransmissionCombinedPacket@AssignByte()");
    EXPECT_EQ(message([&] { packet->AssignBit(&param, 1); }),
              "Error! TVVTransmissionCombinedPacket@AssignBit()");
    EXPECT_EQ(packet->GetByteCount(), 0) << "failed entries count no byte";
}

TEST_F(CombinedPacketTest, RemovingTheEndMarkerKeepsTheCounts) {
    packet->AddConstByte(1);
    packet->AddConstBit(true);
    packet->FinishRequest();
    EXPECT_TRUE(packet->IsFinished());
    packet->RemoveLastEntry();
    EXPECT_FALSE(packet->IsFinished());
    EXPECT_EQ(packet->GetByteCount(), 2);
    // The first constant bit already opened the second byte. These seven go on in it, giving
    // 10000001, or 0x81, and the count stays 2.
    ConstBits(*packet, {0, 0, 0, 0, 0, 0, 1});
    packet->FinishRequest();
    EXPECT_EQ(Payload(), (TBytes{0x01, 0x81}));
}

TEST_F(CombinedPacketTest, EnqueueTellsEveryRefusalByExactlyOneFailedEvent) {
    Counter failed;
    Counter succeeded;
    packet->OnFailed.Add(&failed, &Counter::Hit);
    packet->OnSucceeded.Add(&succeeded, &Counter::Hit);

    packet->Enqueue();
    packet->Enqueue();
    EXPECT_TRUE(queue.Contains(packet.get()));
    // Adding a packet that already waits is no refusal, so the second Enqueue fires neither event.
    EXPECT_EQ(failed.count + succeeded.count, 0);

    queue.BlockAndReject();
    packet->Enqueue();
    EXPECT_EQ(failed.count, 1);
    EXPECT_FALSE(packet->HasSucceeded());

    queue.BlockAndAcknowledge();
    packet->Enqueue();
    EXPECT_EQ(succeeded.count, 1);
    EXPECT_TRUE(packet->HasSucceeded());

    queue.Unblock();
    std::vector<std::shared_ptr<TestFramePacket>> fillers;
    // The queue's own Enqueue answers true when it refuses a packet, so this loop ends once the
    // queue is full.
    while (!queue.Enqueue(std::make_shared<TestFramePacket>(&queue, 1), 1)) {
    }
    packet->Enqueue();
    EXPECT_EQ(failed.count, 2) << "a full queue";

    TestFramePacket orphan(nullptr, 10);
    Counter orphanFailed;
    orphan.OnFailed.Add(&orphanFailed, &Counter::Hit);
    orphan.Enqueue();
    EXPECT_EQ(orphanFailed.count, 1) << "a packet without a queue can never be sent";
}

TEST_F(CombinedPacketTest, TheOutcomeFlagIsSetBeforeTheParametersHearOfIt) {
    struct Observer {
        TestFramePacket* packet = nullptr;
        bool seen = false;
        // Reads the flag inside the event. The packet must have noted its own outcome before a
        // listener added later is called, or the listener would see the old state.
        void Look() { seen = packet->HasSucceeded(); }
    } observer{packet.get()};
    packet->OnSucceeded.Add(&observer, &Observer::Look);
    packet->OnSucceeded.Fire();
    EXPECT_TRUE(observer.seen);
}

} // namespace
