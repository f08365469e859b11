/*
 * Drives a priority queue of request packets against an in-memory port and a hand-stepped clock.
 * Packets are offered to the queue, and each tick moves the clock, then the port, then the queue,
 * which sends a packet over a channel and later has it judge the answer. Outcomes are observed in
 * two ways: packet events append to a shared text log, while the frames written to the port show
 * what really went out and in which order. Several tests switch the port's answers off and on to
 * force retries or to hold a packet in flight.
 */
#include "TVirtualVarkTransmissionQueue.h"
#include "FakeClock.h"
#include "InMemoryPort.h"
#include "TVirtualVarkTransmissionPacket.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using TOffer = TVirtualVarkTransmissionQueue::TOfferResult;

// A request of one command byte whose answer is the five-byte frame of that command. Its
// outcomes go to a shared log as "<name><letter>": x sent, s succeeded, f failed, r requeued.
class TestPacket : public TVirtualVarkTransmissionPacket {
public:
    // Queue and log are held as bare pointers, so both must outlive any call that uses them.
    TestPacket(TVirtualVarkTransmissionQueue& queue, std::uint32_t priority, char name, std::string& log)
        : queue_(&queue), priority_(priority), name_(name), log_(&log) {
        OnSent.Add(this, &TestPacket::RecordSent);
        OnSucceeded.Add(this, &TestPacket::RecordSucceeded);
        OnFailed.Add(this, &TestPacket::RecordFailed);
        OnRequeued.Add(this, &TestPacket::RecordRequeued);
    }

    void Enqueue() override { (void)OfferTo(*queue_, priority_); }
    void Send(TVirtualVarkCommPortSocket* channel) override {
        if (channel != nullptr) {
            const auto command = static_cast<std::uint8_t>(name_);
            // The last byte is a sum cut to eight bits: for 'A' (0x41) the request is F0 41 31,
            // since 0xF0 + 0x41 = 0x131.
            channel->SetRequest({0xF0, command, static_cast<std::uint8_t>(0xF0 + command)});
            channel->SetExpectedAnswerLength(5);
            channel->SetAnswerHeader({0xF0, 0x00, 0x05, command});
            channel->Send();
        }
        // The try counts even when there was no channel or the port could not write, so a packet
        // that cannot be sent still runs out of tries.
        ++tries;
        OnSent.Fire();
    }
    void Abort() override {
        // A later Enqueue of the same packet starts with its full number of tries again.
        tries = 0;
        OnFailed.Fire();
    }
    void Complete(TVirtualVarkCommPortSocket* channel) override {
        // Only an error-free answer of exactly five bytes is a success; a null channel, an error
        // or another length leads to the retry or failure path.
        if (channel != nullptr && !channel->HasError() && channel->GetAnswer().size() == 5) {
            tries = 0;
            succeeded_ = true;
            OnSucceeded.Fire();
            return;
        }
        succeeded_ = false;
        if (tries < maxTries) {
            // The raise is taken from the original priority and does not add up: a packet of
            // priority 10 goes back at 20 on every retry. shared_from_this needs the packet to be
            // owned by a shared_ptr, as Make ensures.
            switch (queue_->Offer(shared_from_this(), priority_ + 10)) {
            case TOffer::Queued:
            case TOffer::Acknowledged:
                OnRequeued.Fire();
                return;
            case TOffer::Rejected: // the queue has told the failure already
                tries = 0;
                return;
            // Nothing has been reported for this result yet, so it leaves the switch and fires
            // OnFailed below.
            case TOffer::Refused:
                break;
            }
        }
        tries = 0;
        OnFailed.Fire();
    }
    [[nodiscard]] bool HasSucceeded() const override { return succeeded_; }

    int tries = 0;
    // Counts sends, not repeats: with 1, the first unanswered send is final.
    int maxTries = 1;
    int failed = 0;

private:
    void Record(char what) {
        *log_ += name_;
        *log_ += what;
        *log_ += ' ';
    }
    void RecordSent() { Record('x'); }
    void RecordSucceeded() { Record('s'); }
    void RecordFailed() {
        ++failed;
        Record('f');
    }
    void RecordRequeued() { Record('r'); }

    TVirtualVarkTransmissionQueue* queue_;
    std::uint32_t priority_;
    char name_;
    std::string* log_;
    bool succeeded_ = false;
};

// Counts how often an event fired.
struct Counter {
    int count = 0;
    void Hit() { ++count; }
};

// Builds the frame TestPacket waits for; for 'A' it is F0 00 05 41 36. A request shorter than two
// bytes makes at() throw.
std::optional<TBytes> AnswerOfCommand(const TBytes& request) {
    const std::uint8_t command = request.at(1);
    return TBytes{0xF0, 0x00, 0x05, command, static_cast<std::uint8_t>(0xF0 + 0x05 + command)};
}

class QueueTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(port.Open());
        port.SetResponder(AnswerOfCommand);
        queue.SetSocket(channel.get());
    }

    std::shared_ptr<TestPacket> Make(char name, std::uint32_t priority = 10) {
        return std::make_shared<TestPacket>(queue, priority, name, log);
    }
    // One processing tick of the program: the port steps, then the queue.
    void Tick() {
        clock.Advance(25);
        // The port goes first so that an answer arriving in this tick can be completed by the
        // queue in the same tick.
        port.OnTimer();
        queue.Process();
    }
    void RunUntilIdle() {
        // The bound lets a queue that never drains end in a failed expectation instead of a
        // hanging test.
        for (int i = 0; i < 1000 && queue.HasPendingPackets(); ++i) {
            Tick();
        }
    }
    // The command letter of each written frame in order, so repeats show up: one retry of A
    // followed by B reads "AAB".
    [[nodiscard]] std::string Commands() const {
        std::string sent;
        for (const TBytes& frame : port.WrittenFrames()) {
            sent += static_cast<char>(frame.at(1));
        }
        return sent;
    }

    FakeClock clock;
    InMemoryPort port;
    // Member order matters: the port must exist before it creates the socket, and the queue,
    // declared later, is destroyed before the channel it points to.
    std::unique_ptr<TVirtualVarkCommPortSocket> channel = port.CreateSocket();
    TVirtualVarkTransmissionQueue queue;
    std::string log;
};

TEST_F(QueueTest, LargerPriorityFirstThenTheEarlierOfEquals) {
    auto a = Make('A');
    auto b = Make('B');
    auto c = Make('C', 20);
    a->Enqueue();
    b->Enqueue();
    c->Enqueue();
    RunUntilIdle();
    EXPECT_EQ(Commands(), "CAB");
    EXPECT_EQ(log, "Cx Cs Ax As Bx Bs ");
    EXPECT_EQ(queue.GetCurrentPacket(), b); // kept after its completion
}

TEST_F(QueueTest, WithoutAChannelAcceptedPacketsSucceedUnsent) {
    queue.SetSocket(nullptr);
    auto a = Make('A');
    auto c = Make('C', 20);
    a->Enqueue();
    c->Enqueue();
    EXPECT_TRUE(queue.IsBusy());
    queue.Process();
    // Each call completes one packet, and the log has no 'x' because Send is not called without a
    // channel.
    EXPECT_EQ(log, "Cs ");
    queue.Process();
    EXPECT_EQ(log, "Cs As ");
    EXPECT_TRUE(port.WrittenFrames().empty());
    EXPECT_FALSE(queue.IsBusy());
}

TEST_F(QueueTest, OfferingTheLastEntryAgainOnlyRaisesItsPriority) {
    auto a = Make('A');
    auto b = Make('B', 20);
    b->Enqueue();
    a->Enqueue();
    EXPECT_FALSE(queue.Enqueue(a, 5));  // lower: unchanged, not refused
    EXPECT_FALSE(queue.Enqueue(a, 30)); // higher: the entry rises, no second entry
    RunUntilIdle();
    // A rose from 10 to 30 and so passed B at 20; a second entry would have given a further A.
    EXPECT_EQ(Commands(), "AB");
}

TEST_F(QueueTest, PacketWaitingFurtherUpOrKeptSeparateIsAppendedAgain) {
    auto a = Make('A');
    auto b = Make('B');
    a->Enqueue();
    b->Enqueue();
    a->Enqueue(); // not the last entry
    auto c = Make('C');
    c->SetKeepSeparate(true);
    c->Enqueue();
    c->Enqueue();
    auto d = Make('D');
    d->SetSkipCheckOnce(true);
    d->Enqueue();
    d->Enqueue();
    RunUntilIdle();
    // All entries share priority 10, so they leave in the order of the offers, and each of the
    // seven offers shows as its own frame.
    EXPECT_EQ(Commands(), "ABACCDD");
}

TEST_F(QueueTest, The251stOfferIsRefusedWithOneFailedEvent) {
    queue.SetSocket(nullptr);
    auto a = Make('A');
    // Without this the repeated offers would fall together with the last entry and the list would
    // never fill.
    a->SetKeepSeparate(true);
    for (int i = 0; i < 250; ++i) {
        ASSERT_FALSE(queue.Enqueue(a, 10));
    }
    auto b = Make('B', 99);
    // A high priority does not push out a waiting entry when the list is full.
    EXPECT_TRUE(queue.Enqueue(b, 99));
    EXPECT_EQ(b->failed, 0); // the queue itself fires nothing for a full list
    b->Enqueue();
    EXPECT_EQ(b->failed, 1);
    EXPECT_FALSE(queue.Contains(b.get()));

    int done = 0;
    // Without a channel one call completes one packet, so the number of calls equals the number of
    // entries held.
    for (; !queue.IsListEmpty(); ++done) {
        queue.Process();
    }
    EXPECT_EQ(done, 250);
}

TEST_F(QueueTest, BlockedQueueAcknowledgesOrRejectsOffersWithOneEventEach) {
    auto a = Make('A');
    queue.BlockAndAcknowledge();
    EXPECT_FALSE(queue.Enqueue(a, 10));
    a->Enqueue();
    // One event comes from the direct Enqueue and one from the packet's own.
    EXPECT_EQ(log, "As As ");
    EXPECT_TRUE(queue.IsListEmpty());

    log.clear();
    queue.BlockAndReject();
    EXPECT_TRUE(queue.Enqueue(a, 10)); // refused, as callers expect
    a->Enqueue();                      // the packet does not report the refusal a second time
    EXPECT_EQ(log, "Af Af ");
    EXPECT_EQ(a->failed, 2);
    EXPECT_TRUE(queue.IsListEmpty());

    queue.Unblock();
    a->Enqueue();
    RunUntilIdle();
    EXPECT_EQ(Commands(), "A");
}

TEST_F(QueueTest, AcknowledgeModeConfirmsOnlyNewOffers) {
    auto a = Make('A');
    auto b = Make('B');
    port.AnswerNothing();
    // A second try is needed so that A goes back into the list while the queue is blocked.
    a->maxTries = 2;
    a->Enqueue();
    Tick(); // A is in flight
    b->Enqueue();
    queue.BlockAndAcknowledge();
    auto c = Make('C');
    c->Enqueue();
    for (int i = 0; i < 40; ++i) { // A's answer-start deadline passes
        Tick();
    }
    // A's retry and the waiting B are neither confirmed nor sent; only C was confirmed.
    EXPECT_EQ(log, "Ax Cs Ar ");
    EXPECT_TRUE(queue.Contains(a.get()));
    EXPECT_TRUE(queue.Contains(b.get()));
    EXPECT_EQ(Commands(), "A");

    port.AnswerNormally();
    queue.Unblock();
    RunUntilIdle();
    EXPECT_EQ(Commands(), "AAB");
    // After unblocking, A's retry at 20 goes ahead of B at 10.
    EXPECT_EQ(log, "Ax Cs Ar Ax As Bx Bs ");
}

TEST_F(QueueTest, PacketMeetingABusyChannelWaitsAtItsPriority) {
    // Another client of the same channel is in the middle of its own exchange.
    channel->SetRequest({0xF0, 'Z', 0x00});
    // Matches the five bytes injected below, which end this exchange and free the channel.
    channel->SetExpectedAnswerLength(5);
    channel->Send();
    port.AnswerNothing();
    auto p = Make('P', 20);
    p->Enqueue();
    Tick();
    EXPECT_TRUE(queue.Contains(p.get()));
    EXPECT_EQ(log, "");
    auto q = Make('Q', 10);
    q->Enqueue();

    port.AnswerNormally();
    port.Inject({1, 2, 3, 4, 5}); // the other client's answer
    RunUntilIdle();
    // P kept its priority of 20 while waiting, so it goes before Q although both were in the list
    // when the channel became free.
    EXPECT_EQ(Commands(), "ZPQ");
    EXPECT_EQ(log, "Px Ps Qx Qs ");
}

TEST_F(QueueTest, ClearAllFailsWaitingAndAbortsInFlightWithoutMirroring) {
    Counter mirrored;
    queue.OnPacketFailed.Add(&mirrored, &Counter::Hit);
    port.AnswerNothing();
    auto a = Make('A');
    a->Enqueue();
    Tick();
    ASSERT_TRUE(channel->IsBusy());
    auto b = Make('B');
    auto c = Make('C');
    auto d = Make('D');
    b->Enqueue();
    c->Enqueue();
    d->Enqueue();
    log.clear();

    queue.ClearAll();
    // Waiting packets fail first, in list order, and the one in flight comes last; its earlier 'x'
    // was cleared from the log.
    EXPECT_EQ(log, "Bf Cf Df Af ");
    EXPECT_EQ(a->failed, 1);
    EXPECT_FALSE(channel->IsBusy());
    EXPECT_FALSE(queue.HasPendingPackets());
    EXPECT_EQ(mirrored.count, 0);

    // The queue's events work again afterwards.
    a->Enqueue();
    RunUntilIdle();
    // The port still answers nothing and A has a single try, so this run ends in one failure that
    // the queue mirrors.
    EXPECT_EQ(mirrored.count, 1);
}

// Calls Process from inside Accept; if the nested call took a packet, asked would rise by more
// than one per outer call.
class GateQueue : public TVirtualVarkTransmissionQueue {
public:
    bool Accept(const std::shared_ptr<TVirtualVarkTransmissionPacket>&, std::uint32_t) override {
        ++asked;
        Process(); // a handler reaching the model's processing again
        return accept;
    }
    bool accept = true;
    int asked = 0;
};

TEST_F(QueueTest, AcceptDecidesAndANestedProcessDoesNothing) {
    GateQueue gate;
    gate.SetSocket(channel.get());
    auto a = std::make_shared<TestPacket>(gate, 10, 'A', log);
    auto b = std::make_shared<TestPacket>(gate, 10, 'B', log);
    a->Enqueue();
    b->Enqueue();
    gate.accept = false;
    gate.Process();
    EXPECT_EQ(gate.asked, 1);
    // A packet turned down by Accept fails without having been sent.
    EXPECT_EQ(log, "Af ");
    EXPECT_EQ(gate.GetCurrentPacket(), a);
    EXPECT_TRUE(gate.Contains(b.get()));

    gate.accept = true;
    gate.Process();
    EXPECT_EQ(gate.asked, 2);
    EXPECT_EQ(log, "Af Bx ");
}

TEST_F(QueueTest, RetriesGoInWithRaisedPriorityAndAreMirrored) {
    Counter requeued;
    Counter succeeded;
    queue.OnPacketRequeued.Add(&requeued, &Counter::Hit);
    queue.OnPacketSucceeded.Add(&succeeded, &Counter::Hit);
    port.AnswerOnlyOnRequest(3);
    auto a = Make('A');
    // One try more than the three needed, so the success does not depend on the last allowed try.
    a->maxTries = 4;
    a->Enqueue();
    Tick();
    // B is offered only once A is in flight; earlier, its 15 would have beaten A's 10.
    auto b = Make('B', 15);
    b->Enqueue();
    // Stops at A's success, because the port answers only the third request until it is switched
    // back for B.
    for (int i = 0; i < 1000 && log.find("As") == std::string::npos; ++i) {
        Tick();
    }
    port.AnswerNormally();
    RunUntilIdle();
    EXPECT_EQ(Commands(), "AAAB"); // each retry (priority 20) overtakes B (15)
    EXPECT_EQ(log, "Ax Ar Ax Ar Ax As Bx Bs ");
    EXPECT_EQ(requeued.count, 2);
    EXPECT_EQ(succeeded.count, 2);
}

TEST_F(QueueTest, PacketThatCouldNotSendIsCompletedInTheSameCall) {
    auto a = Make('A');
    a->Enqueue();
    // Closed after the offer, so the packet is accepted and then meets a port that cannot write.
    port.Close();
    queue.Process();
    EXPECT_EQ(log, "Ax Af ");
    EXPECT_FALSE(queue.HasPendingPackets());
}

TEST_F(QueueTest, IsBusyWhileAnythingWaitsOrIsInFlight) {
    EXPECT_FALSE(queue.IsBusy());
    auto a = Make('A');
    a->Enqueue();
    EXPECT_TRUE(queue.IsBusy());
    EXPECT_TRUE(queue.HasPendingPackets());
    // Takes the packet out of the list and sends it; from here on it is pending only because it is
    // in flight.
    queue.Process();
    EXPECT_TRUE(queue.IsListEmpty());
    EXPECT_TRUE(queue.IsBusy()); // polls: this step writes and the answer comes
    EXPECT_TRUE(queue.IsBusy()); // the channel is idle, but the packet is not completed yet
    queue.Process();
    EXPECT_FALSE(queue.IsBusy());
    EXPECT_FALSE(queue.HasPendingPackets());
    EXPECT_EQ(log, "Ax As ");
}

TEST_F(QueueTest, SeveralChannelsTakeOnePacketEachPerCall) {
    auto second = port.CreateSocket();
    queue.SetSockets({channel.get(), second.get()});
    auto a = Make('A');
    auto b = Make('B');
    auto c = Make('C');
    a->Enqueue();
    b->Enqueue();
    c->Enqueue();
    queue.Process();
    // Each of the two channels holds one packet, so C has to wait for a later call.
    EXPECT_EQ(log, "Ax Bx ");
    EXPECT_EQ(queue.GetCurrentPacket(), nullptr); // more than one channel
    RunUntilIdle();
    EXPECT_EQ(Commands(), "ABC");
}

TEST_F(QueueTest, PacketsMayOutliveTheirQueue) {
    auto a = Make('A');
    {
        TVirtualVarkTransmissionQueue shortLived;
        shortLived.SetSocket(channel.get());
        (void)shortLived.Enqueue(a, 10);
        // Leaves the packet in flight when its queue is destroyed at the end of the block.
        shortLived.Process();
    }
    a->OnFailed.Fire(); // the mirror closures went with the queue
    // The single 'f' comes from the Fire above; destroying the queue reported nothing to the
    // packet.
    EXPECT_EQ(log, "Ax Af ");
}

} // namespace
