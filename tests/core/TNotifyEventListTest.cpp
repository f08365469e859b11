#include "TNotifyEventList.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

struct Handler {
    std::string* log;
    char name;
    TNotifyEventList* list = nullptr;
    Handler* other = nullptr;
    void* lastSender = nullptr;

    void OnNotify(void* sender) {
        *log += static_cast<char>(name - 'a' + 'A');
        lastSender = sender;
    }
    void Hit() { *log += name; }
    void FireAgain(void* sender) {
        *log += '!';
        list->Fire(sender);
    }
    void AddNotifyOther(void*) { list->Add(other, &Handler::OnNotify); }
    void AddSimpleOther(void*) { list->AddSimple(other, &Handler::Hit); }
    void AddSimpleOtherSimple() {
        *log += name;
        list->AddSimple(other, &Handler::Other);
    }
    void Other() { *log += '+'; }
    void RemoveOther() {
        *log += name;
        list->RemoveSimple(other, &Handler::Hit);
    }
    void RemoveOtherNotify(void*) {
        *log += name;
        list->Remove(other, &Handler::OnNotify);
    }
    void Throw() { throw std::runtime_error("boom"); }
};

class NotifyListTest : public testing::Test {
protected:
    std::string log;
    TNotifyEventList list;
    Handler a{&log, 'a', &list};
    Handler b{&log, 'b', &list};
    Handler c{&log, 'c', &list};
};

TEST_F(NotifyListTest, NotifyHandlersFirstThenSimpleOnesEachOnceInOrder) {
    list.Fire(nullptr); // empty: nothing happens
    list.AddSimple(&b, &Handler::Hit);
    list.Add(&a, &Handler::OnNotify);
    list.Add(&b, &Handler::OnNotify); // same method, another object: a second handler
    list.Add(&a, &Handler::OnNotify); // duplicate: ignored
    list.AddSimple(&a, &Handler::Hit);
    list.AddSimple(&b, &Handler::Hit); // duplicate: ignored
    int sender = 0;
    list.Notify(&sender);
    EXPECT_EQ(log, "ABba");
    EXPECT_EQ(a.lastSender, &sender);

    list.AddSimple(&c, &Handler::Hit);
    list.AddSimple(&c, &Handler::Hit);
    list.RemoveSimple(&c, &Handler::Hit);   // stored once, removed once
    list.RemoveSimple(&c, &Handler::Other); // absent: nothing happens
    log.clear();
    list.Fire(nullptr);
    EXPECT_EQ(log, "ABba");
}

TEST_F(NotifyListTest, FiringAgainFromAHandlerDoesNothing) {
    list.Add(&a, &Handler::FireAgain);
    list.AddSimple(&b, &Handler::Hit);
    list.Fire(nullptr);
    EXPECT_EQ(log, "!b");
}

TEST_F(NotifyListTest, HandlersAddedDuringAFiring) {
    // A notify handler added by a notify handler waits for the next firing; a simple
    // handler added by a notify handler is called, since simple handlers are counted
    // after the notify handlers ran; one added by a simple handler waits.
    a.other = &b;
    c.other = &c;
    list.Add(&a, &Handler::AddNotifyOther);
    list.Add(&a, &Handler::AddSimpleOther);
    list.AddSimple(&c, &Handler::AddSimpleOtherSimple);
    list.Fire(nullptr);
    EXPECT_EQ(log, "cb");
    log.clear();
    list.Fire(nullptr);
    EXPECT_EQ(log, "Bcb+");
}

TEST_F(NotifyListTest, SimpleHandlerRemovedDuringAFiringIsNotCalled) {
    a.other = &b;
    list.AddSimple(&a, &Handler::RemoveOther);
    list.AddSimple(&b, &Handler::Hit);
    list.AddSimple(&c, &Handler::Hit);
    list.Fire(nullptr);
    EXPECT_EQ(log, "ac");
    log.clear();
    list.AddSimple(&b, &Handler::Hit); // the emptied place is gone: b comes last now
    list.RemoveSimple(&a, &Handler::RemoveOther);
    list.Fire(nullptr);
    EXPECT_EQ(log, "cb");
}

// A subscriber that goes before the list must be able to take its sender-taking
// handler off, or the list would call into a dead object.
TEST_F(NotifyListTest, NotifyHandlersCanBeRemovedAlsoDuringAFiring) {
    list.Add(&a, &Handler::OnNotify);
    list.Add(&b, &Handler::OnNotify);
    list.Remove(&a, &Handler::OnNotify);
    list.Remove(&a, &Handler::FireAgain); // absent: nothing happens
    list.Fire(nullptr);
    EXPECT_EQ(log, "B");

    log.clear();
    c.other = &b;
    list.Remove(&b, &Handler::OnNotify);
    list.Add(&c, &Handler::RemoveOtherNotify);
    list.Add(&b, &Handler::OnNotify);
    list.Fire(nullptr);
    EXPECT_EQ(log, "c") << "removed by an earlier handler of the same firing";
    log.clear();
    list.Fire(nullptr);
    EXPECT_EQ(log, "c");
}

TEST_F(NotifyListTest, ThrowingHandlerReachesTheCallerAndTheListFiresAgain) {
    list.AddSimple(&a, &Handler::Throw);
    list.AddSimple(&b, &Handler::Hit);
    EXPECT_THROW(list.Fire(nullptr), std::runtime_error);
    EXPECT_EQ(log, "");
    list.RemoveSimple(&a, &Handler::Throw);
    list.Fire(nullptr);
    EXPECT_EQ(log, "b");
}

} // namespace
