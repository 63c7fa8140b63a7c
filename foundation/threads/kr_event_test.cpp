/*
 * Links senders to recording listeners, fires, and compares a shared log of "name:code" entries
 * with the expected order. The log shows who was notified, while the listener and sender counts
 * show whether both ends of a link were updated. Many tests give a recorder an action that changes
 * links or destroys objects in the middle of a fire, which exercises the copied link list and the
 * alive flags that Fire depends on.
 */
#include "foundation/threads/kr_event.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A listener that records its notifications in a shared log and runs an
// optional action from OnEvent.
class Recorder : public KrEvent {
public:
    // The log is borrowed, so it must outlive the recorder; the tests declare it first for that
    // reason.
    Recorder(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
    void OnEvent(KrEvent* sender, int code) override {
        log_->push_back(name_ + ":" + std::to_string(code));
        last_sender = sender;
        // The action comes last because it may delete this recorder, after which no member may be
        // touched.
        if (action) action(sender);
    }

    std::function<void(KrEvent*)> action;
    KrEvent* last_sender = nullptr;

private:
    std::string name_;
    std::vector<std::string>* log_;
};

using Log = std::vector<std::string>;

TEST(KrEventTest, FiringWithoutListenersDoesNothing) {
    KrEvent sender;
    sender.Notify(7);
    sender.Fire(7, true);
    EXPECT_FALSE(sender.HasListeners());
}

TEST(KrEventTest, ListenersAreNotifiedInLinkOrder) {
    Log log;
    KrEvent sender;
    Recorder a("A", &log), b("B", &log), c("C", &log);
    sender.AddListener(&a);
    KrEvent::AddListener(&sender, &b);
    sender.AddListener(&c);
    sender.Notify(5);
    EXPECT_EQ(log, (Log{"A:5", "B:5", "C:5"}));
    EXPECT_EQ(a.last_sender, &sender);
    EXPECT_EQ(sender.ListenerCount(), 3u);
    EXPECT_EQ(a.SenderCount(), 1u);
}

TEST(KrEventTest, OneShotFireUnlinksEveryListener) {
    Log log;
    KrEvent sender;
    Recorder a("A", &log), b("B", &log);
    sender.AddListener(&a);
    sender.AddListener(&b);
    sender.Fire(1, true);
    EXPECT_EQ(log, (Log{"A:1", "B:1"}));
    EXPECT_FALSE(sender.HasListeners());
    EXPECT_EQ(a.SenderCount(), 0u);
    EXPECT_EQ(b.SenderCount(), 0u);
    sender.Notify(2);
    EXPECT_EQ(log.size(), 2u);
}

TEST(KrEventTest, DoubleLinkIsNotifiedTwiceAndOneShotRemovesBoth) {
    Log log;
    KrEvent sender;
    Recorder a("A", &log);
    sender.AddListener(&a);
    sender.AddListener(&a);
    sender.Notify(3);
    EXPECT_EQ(log, (Log{"A:3", "A:3"}));
    // The one-shot fire removes each link by identity, not by listener, so both links still get
    // their turn and the log grows from 2 to 4 entries.
    sender.Fire(4, true);
    EXPECT_EQ(log.size(), 4u);
    EXPECT_FALSE(sender.HasListeners());
    EXPECT_EQ(a.SenderCount(), 0u);
}

TEST(KrEventTest, DestroyingEitherSideUnlinksIt) {
    Log log;
    auto sender = std::make_unique<KrEvent>();
    Recorder keep("K", &log);
    {
        // This recorder dies at the end of the block, and its destructor takes the link out of the
        // sender's list before the fire below.
        Recorder gone("G", &log);
        sender->AddListener(&gone);
        sender->AddListener(&keep);
    }
    EXPECT_EQ(sender->ListenerCount(), 1u);
    sender->Notify(1);
    EXPECT_EQ(log, (Log{"K:1"}));
    sender.reset();
    EXPECT_EQ(keep.SenderCount(), 0u);
}

TEST(KrEventTest, RemoveListenerTakesTheFirstLinkOnly) {
    Log log;
    KrEvent sender;
    Recorder a("A", &log);
    sender.AddListener(&a);
    sender.AddListener(&a);
    EXPECT_TRUE(KrEvent::RemoveListener(&sender, &a));
    // One call removes one link from both ends, so the two counts fall together.
    EXPECT_EQ(sender.ListenerCount(), 1u);
    EXPECT_EQ(a.SenderCount(), 1u);
    EXPECT_TRUE(KrEvent::RemoveListener(&sender, &a));
    EXPECT_FALSE(KrEvent::RemoveListener(&sender, &a));
}

TEST(KrEventTest, ListenerLinksItselfAgainDuringAOneShotFire) {
    Log log;
    KrEvent sender;
    Recorder a("A", &log), b("B", &log);
    // The old link is already gone when the action runs, so the new one is the only link from A.
    // It joins the sender's list but not the copy being walked, which is why code 1 reaches A
    // once.
    a.action = [&](KrEvent* from) { KrEvent::AddListener(from, &a); };
    sender.AddListener(&a);
    sender.AddListener(&b);
    sender.Fire(1, true);
    EXPECT_EQ(log, (Log{"A:1", "B:1"}));
    EXPECT_EQ(sender.ListenerCount(), 1u);
    sender.Fire(2, true);
    EXPECT_EQ(log, (Log{"A:1", "B:1", "A:2"}));
}

TEST(KrEventTest, ListenerRemovesItselfDuringAFire) {
    Log log;
    KrEvent sender;
    Recorder a("A", &log), b("B", &log);
    // The action shortens the sender's list during the walk; B still gets its turn because the
    // fire iterates over its own copy.
    a.action = [&](KrEvent* from) { KrEvent::RemoveListener(from, &a); };
    sender.AddListener(&a);
    sender.AddListener(&b);
    sender.Notify(1);
    sender.Notify(2);
    EXPECT_EQ(log, (Log{"A:1", "B:1", "B:2"}));
}

TEST(KrEventTest, ListenerRemovesTheNextOneDuringAFire) {
    Log log;
    KrEvent sender;
    Recorder a("A", &log), b("B", &log), c("C", &log);
    // B's link is still in the copied list, but it is marked dead before its turn and therefore
    // skipped.
    a.action = [&](KrEvent* from) { KrEvent::RemoveListener(from, &b); };
    sender.AddListener(&a);
    sender.AddListener(&b);
    sender.AddListener(&c);
    sender.Notify(1);
    EXPECT_EQ(log, (Log{"A:1", "C:1"}));
    EXPECT_EQ(b.SenderCount(), 0u);
}

TEST(KrEventTest, ListenerDestroysTheNextOneDuringAFire) {
    Log log;
    KrEvent sender;
    Recorder a("A", &log), c("C", &log);
    auto b = std::make_unique<Recorder>("B", &log);
    // B's destructor marks its link dead, so the fire passes over it without using the destroyed
    // listener.
    a.action = [&](KrEvent*) { b.reset(); };
    sender.AddListener(&a);
    sender.AddListener(b.get());
    sender.AddListener(&c);
    sender.Fire(1, false);
    EXPECT_EQ(log, (Log{"A:1", "C:1"}));
    EXPECT_EQ(sender.ListenerCount(), 2u);
}

TEST(KrEventTest, ListenerDestroysItselfDuringAOneShotFire) {
    Log log;
    KrEvent sender;
    auto a = new Recorder("A", &log);
    Recorder b("B", &log);
    a->action = [a](KrEvent*) { delete a; };
    sender.AddListener(a);
    sender.AddListener(&b);
    // This fire keeps its links, so it is A's destructor that removes A's link, and the one left
    // belongs to B. The copied list keeps the link object itself alive until the walk ends.
    sender.Fire(1, false);
    EXPECT_EQ(log, (Log{"A:1", "B:1"}));
    EXPECT_EQ(sender.ListenerCount(), 1u);
}

TEST(KrEventTest, ListenerDestroysTheSenderDuringAFire) {
    Log log;
    auto sender = std::make_unique<KrEvent>();
    Recorder a("A", &log), b("B", &log);
    // Destroying the sender marks all its links dead, so B is skipped. Fire is still running at
    // that moment and can use only its local copy.
    a.action = [&](KrEvent*) { sender.reset(); };
    sender->AddListener(&a);
    sender->AddListener(&b);
    sender->Notify(9);
    EXPECT_EQ(log, (Log{"A:9"}));
    EXPECT_EQ(a.SenderCount(), 0u);
    EXPECT_EQ(b.SenderCount(), 0u);
}

TEST(KrEventTest, ListenersLinkedDuringAFireWaitForTheNextOne) {
    Log log;
    KrEvent sender;
    Recorder a("A", &log), late("L", &log);
    a.action = [&](KrEvent* from) { KrEvent::AddListener(from, &late); };
    sender.AddListener(&a);
    sender.Notify(1);
    EXPECT_EQ(log, (Log{"A:1"}));
    // Without this, the second fire would link the late listener once more.
    a.action = nullptr;
    sender.Notify(2);
    EXPECT_EQ(log, (Log{"A:1", "A:2", "L:2"}));
}

TEST(KrEventTest, ObjectMayListenToItself) {
    Log log;
    auto self = std::make_unique<Recorder>("S", &log);
    // Both ends of the link are the same object, so it is recorded in both of its lists.
    self->AddListener(self.get());
    self->AddListener(self.get());
    self->Notify(4);
    EXPECT_EQ(log, (Log{"S:4", "S:4"}));
    // The destructor takes both lists out first and skips the peer's list when the peer is the
    // object itself, so it does not edit a list it is walking.
    self.reset();
}

TEST(KrEventTest, CopiesStartWithoutLinks) {
    Log log;
    KrEvent sender;
    Recorder a("A", &log);
    sender.AddListener(&a);
    KrEvent copy(sender);
    EXPECT_FALSE(copy.HasListeners());
    KrEvent assigned;
    // Assignment leaves the target's own links as they are, and here it had none.
    assigned = sender;
    EXPECT_FALSE(assigned.HasListeners());
    EXPECT_EQ(sender.ListenerCount(), 1u);
}

}  // namespace
