#pragma once
// Connects the play pieces and the play screen to the running application:
// their sounds come from the loading list's handles, their particle bursts
// go to the application's particle systems with the emitter presets, flying
// debris becomes LILROCK sprites, glorp sent down a tube becomes a train of
// drops, and an earned award shows its popup.

class Tuzzles;

// At start-up, before the loading list runs.
void ConnectGameServices(Tuzzles& app);
// Once the loading list has loaded the pictures (letters, thought balloons).
void ConnectLoadedPictures();
// At shutdown.
void DisconnectGameServices(Tuzzles& app);
