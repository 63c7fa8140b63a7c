#pragma once
// Event connections: any object derived from KrEvent can be a sender that
// notifies its listeners with an integer code, a listener, or both.
//
// Every link is recorded on both sides, so either side may be destroyed at
// any time without leaving a dangling link.  A pair may be linked more than
// once; each link is notified.  During a fire, a listener may unlink or
// destroy itself, any other listener or the sender, and may link itself or
// others again: links made during a fire are not notified by that fire, and a
// link removed before its turn is skipped.
//
// Main thread only; nothing is locked.

#include <cstddef>
#include <memory>
#include <vector>

class KrEvent {
public:
    KrEvent();
    // Called on a listener when a sender it listens to fires; the base does nothing.
    virtual void OnEvent(KrEvent* sender, int code);
    // Unlinks this object from every peer.
    virtual ~KrEvent();

    // A copy starts without links; assignment keeps the object's own links.
    KrEvent(const KrEvent&);
    KrEvent& operator=(const KrEvent&);

    // Links listener to sender (no duplicate check: a second link means a
    // second notification per fire).
    static void AddListener(KrEvent* sender, KrEvent* listener);
    void AddListener(KrEvent* listener) { AddListener(this, listener); }
    // Removes the first link from sender to listener; false when there is none.
    static bool RemoveListener(KrEvent* sender, KrEvent* listener);

    // Notifies the listeners in the order they were linked.  With one_shot,
    // each link is removed just before its listener runs, so the fire leaves
    // no listeners and a listener may link itself again from OnEvent.
    void Fire(int code, bool one_shot);
    // A plain fire: the links stay.
    void Notify(int code) { Fire(code, false); }

    bool HasListeners() const { return !listeners_.empty(); }
    std::size_t ListenerCount() const { return listeners_.size(); }
    std::size_t SenderCount() const { return senders_.size(); }

private:
    struct Link;
    using LinkList = std::vector<std::shared_ptr<Link>>;

    static void Unlink(const std::shared_ptr<Link>& link);
    void UnlinkAll();

    LinkList listeners_;  // links where this object is the sender, in link order
    LinkList senders_;    // links where this object is the listener
};
