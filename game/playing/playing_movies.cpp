// The in-game screen's calls into its movie player (movie_player.h).

#include "game/playing/movie_player.h"
#include "game/playing/playing.h"

// MoviePlayer::Update.
void Playing::MovieStep() {
    if (m_MoviePlayer != nullptr) m_MoviePlayer->UpdateMovie();
}
// A movie runs while the player is not idle.
bool Playing::MovieRunning() { return m_MoviePlayer != nullptr && !m_MoviePlayer->IsIdle(); }
void Playing::PlayMovie(int number) {
    if (m_MoviePlayer != nullptr) m_MoviePlayer->Play(number);
}
void Playing::StopMovie() {
    if (m_MoviePlayer != nullptr) m_MoviePlayer->Stop();
}
// Unless the player is idle, a click may skip the movie.
void Playing::MovieClick(int x, int y) {
    if (MovieRunning()) m_MoviePlayer->ClickSkip(x, y);
}
