#include "tools/display_smoke/smoke_host.h"

#include <SDL.h>

#include <algorithm>

namespace smoke {

void SmokeHost::ClientOrigin(DDWindow window, int* x, int* y) const {
    *x = 0;
    *y = 0;
    if (window != nullptr) SDL_GetWindowPosition(window, x, y);
}

void SmokeHost::PlaceClientArea(DDWindow window, const RECT& client) {
    if (window == nullptr) return;
    SDL_SetWindowSize(window, client.right - client.left, client.bottom - client.top);
    SDL_SetWindowPosition(window, std::max(client.left, 0), std::max(client.top, 0));
}

}  // namespace smoke
