#pragma once
// What a screen does when the screen fader it listens to arrives: it
// switches to the state stored with the fade and lets the screen brighten
// again.  The title, the town and the factory map share it.

class KrEvent;

// True when sender was the application's screen fader (and the switch was made).
bool FollowScreenFade(KrEvent* sender);
