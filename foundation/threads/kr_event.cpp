#include "foundation/threads/kr_event.h"

#include <algorithm>

// One connection, shared by the sender's and the listener's lists.  A fire
// walks a copy of the sender's list and skips links that died meanwhile.
struct KrEvent::Link {
    KrEvent* sender;
    KrEvent* listener;
    bool alive = true;
};

namespace {

template <typename List, typename Item>
void EraseFirst(List& list, const Item& item) {
    const auto at = std::find(list.begin(), list.end(), item);
    if (at != list.end()) list.erase(at);
}

}  // namespace

KrEvent::KrEvent() = default;

KrEvent::~KrEvent() { UnlinkAll(); }

KrEvent::KrEvent(const KrEvent&) {}

KrEvent& KrEvent::operator=(const KrEvent&) { return *this; }

void KrEvent::OnEvent(KrEvent*, int) {}

void KrEvent::AddListener(KrEvent* sender, KrEvent* listener) {
    auto link = std::make_shared<Link>(Link{sender, listener});
    sender->listeners_.push_back(link);
    listener->senders_.push_back(std::move(link));
}

bool KrEvent::RemoveListener(KrEvent* sender, KrEvent* listener) {
    const auto at = std::find_if(sender->listeners_.begin(), sender->listeners_.end(),
                                 [listener](const std::shared_ptr<Link>& link) { return link->listener == listener; });
    if (at == sender->listeners_.end()) return false;
    Unlink(std::shared_ptr<Link>(*at));
    return true;
}

void KrEvent::Unlink(const std::shared_ptr<Link>& link) {
    link->alive = false;
    EraseFirst(link->listener->senders_, link);
    EraseFirst(link->sender->listeners_, link);
}

void KrEvent::UnlinkAll() {
    // Take the lists first: each unlink edits the peer's list only.
    LinkList as_listener;
    LinkList as_sender;
    as_listener.swap(senders_);
    as_sender.swap(listeners_);
    for (const auto& link : as_listener) {
        link->alive = false;
        if (link->sender != this) EraseFirst(link->sender->listeners_, link);
    }
    for (const auto& link : as_sender) {
        link->alive = false;
        if (link->listener != this) EraseFirst(link->listener->senders_, link);
    }
}

void KrEvent::Fire(int code, bool one_shot) {
    if (listeners_.empty()) return;
    // The sender itself may be destroyed by a listener: from here on only
    // the copied links are used.
    const LinkList links = listeners_;
    for (const auto& link : links) {
        if (!link->alive) continue;
        KrEvent* sender = link->sender;
        KrEvent* listener = link->listener;
        if (one_shot) Unlink(link);
        listener->OnEvent(sender, code);
    }
}
