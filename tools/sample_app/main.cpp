// Placeholder until the application base exists.
#include <cstdio>

int main() {
    std::puts("Tuzzles: the foundation is being built; nothing to play yet.");
    return 0;
}
