#pragma once
// The play pictures (LoadingPhase::kPlay): the pictures of the in-game
// screens and the factory map, which nothing shows at the title or in the
// town.  The loading screen leaves them out so that the title comes sooner;
// they are loaded into the image bank when the player heads for a game
// (Start, on a thread of its own), and every screen that shows them waits
// for them first (Wait).
//
// While the thread runs, only it touches the bank members it fills; the
// other threads read them after Wait.

#include <atomic>
#include <thread>

struct Overlays;

class PlayPictures {
public:
    // The pictures go into bank (null: the steps load nothing).
    explicit PlayPictures(Overlays* bank);
    // Stops a load under way.
    ~PlayPictures();
    PlayPictures(const PlayPictures&) = delete;
    PlayPictures& operator=(const PlayPictures&) = delete;

    // Starts the load on its own thread; nothing when it was started already
    // or has finished.
    void Start();
    // Returns once every play picture is loaded: waits for the thread, or
    // loads them on the caller's thread when no load was started.  Returns
    // the milliseconds it waited.
    double Wait();
    // Ends a load under way at its next step and waits for the thread; what
    // was not loaded stays empty (a later Wait loads it all again).
    void Stop();

    // Whether every play picture was loaded (any thread).
    bool Done() const { return done_.load(std::memory_order_acquire); }
    // Whether a load was started and has not been waited for.
    bool Running() const { return thread_.joinable(); }

private:
    void Load();

    Overlays* bank_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> done_{false};
};
