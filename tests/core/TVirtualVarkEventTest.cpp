/*
 * Checks how an event calls its subscribers: in order of subscription, once per firing, and
 * predictably when a subscriber changes or fires the event while it runs. Each subscriber appends
 * a letter to one shared log, so the log after a firing shows who was called and in what order.
 */
#include "TVirtualVarkEvent.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// A subscriber whose operations all write to the shared log. `event` and `other` are needed only
// by the operations that act on the event from inside a firing.
struct Recorder {
    std::string* log;
    char name;
    TVirtualVarkEvent* event = nullptr;
    Recorder* other = nullptr;
    void Hit() { *log += name; }
    // Logs the capital of the name, 'a' giving 'A', so two operations of one object can be told
    // apart.
    void Other() { *log += static_cast<char>(name - 'a' + 'A'); }
    void FireAgain() {
        *log += name;
        event->Fire();
    }
    void AddOther() {
        *log += name;
        event->Add(other, &Recorder::Hit);
    }
    void RemoveOther() {
        *log += name;
        event->Remove(other, &Recorder::Hit);
    }
    void Throw() { throw std::runtime_error("boom"); }
};

class EventTest : public testing::Test {
protected:
    std::string log;
    TVirtualVarkEvent event;
    // The recorders hold pointers to the log and the event, which are declared above them and so
    // exist first.
    Recorder a{&log, 'a', &event};
    Recorder b{&log, 'b', &event};
    Recorder c{&log, 'c', &event};
};

TEST_F(EventTest, FiresInOrderOfSubscriptionAndIgnoresDuplicates) {
    event.Fire(); // nobody listens: nothing happens
    event.Add(&a, &Recorder::Hit);
    event.Add(&b, &Recorder::Hit);
    event.Add(&a, &Recorder::Hit);   // same object and operation: ignored
    event.Add(&a, &Recorder::Other); // another operation of the same object: a new subscriber
    EXPECT_EQ(event.GetCount(), 3);
    event.Notify();
    EXPECT_EQ(log, "abA");

    event.Remove(&a, &Recorder::Hit);
    event.Remove(&c, &Recorder::Hit); // absent: no error
    log.clear();
    event.Fire();
    EXPECT_EQ(log, "bA");
    EXPECT_EQ(event.GetCount(), 2);
}

TEST_F(EventTest, DisabledEventCallsNothingAndEnableRestores) {
    event.Add(&a, &Recorder::Hit);
    event.Add(&b, &Recorder::Hit);
    event.Disable();
    event.Disable();
    event.Fire();
    EXPECT_EQ(log, "");
    EXPECT_FALSE(event.IsFiring());
    event.Enable(); // one Enable ends any number of Disable calls
    event.Fire();
    EXPECT_EQ(log, "ab");
}

TEST_F(EventTest, ReentrantFireDoesNothingTheSecondTime) {
    event.Add(&a, &Recorder::FireAgain);
    event.Add(&b, &Recorder::Hit);
    event.Fire();
    // The nested firing adds nothing. Had it called the subscribers, b would appear more than once
    // or the calls would never end.
    EXPECT_EQ(log, "ab");
}

TEST_F(EventTest, SubscriberAddedDuringFiringWaitsForTheNextFiring) {
    a.other = &c;
    event.Add(&a, &Recorder::AddOther);
    event.Add(&b, &Recorder::Hit);
    event.Fire();
    EXPECT_EQ(log, "ab");
    log.clear();
    event.Fire();
    // In this firing a adds c once more; as a duplicate it is ignored, so c is still called once.
    EXPECT_EQ(log, "abc");
}

TEST_F(EventTest, SubscriberRemovedDuringFiringIsNotCalled) {
    a.other = &b;
    event.Add(&a, &Recorder::RemoveOther);
    event.Add(&b, &Recorder::Hit);
    event.Add(&c, &Recorder::Hit);
    event.Fire();
    // b was still waiting for its turn when a removed it, and c after it is not skipped.
    EXPECT_EQ(log, "ac");
    EXPECT_EQ(event.GetCount(), 2);
}

TEST_F(EventTest, ThrowingSubscriberLeavesTheEventUsable) {
    event.Add(&a, &Recorder::Throw);
    event.Add(&b, &Recorder::Hit);
    EXPECT_THROW(event.Fire(), std::runtime_error);
    // The exception reaches the caller, yet the firing state is cleared; otherwise the next `Fire`
    // would be taken for a nested one.
    EXPECT_FALSE(event.IsFiring());
    event.Remove(&a, &Recorder::Throw);
    event.Fire();
    EXPECT_EQ(log, "b");
}

TEST_F(EventTest, RemoveObjectDropsEveryOperationOfThatObject) {
    event.Add(&a, &Recorder::Hit);
    event.Add(&a, &Recorder::Other);
    event.Add(&b, &Recorder::Hit);
    event.RemoveObject(&a);
    event.Fire();
    EXPECT_EQ(log, "b");
}

} // namespace
