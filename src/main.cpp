// Program entry. The game is being built from the bottom up; until its application exists this
// entry says plainly what is there and what is not, instead of pretending to start.
#include <cstdio>

int main() {
    std::puts("Zarvok 1.0");
    std::puts("Built so far: the platform layer (files, folders, clocks, text conversion, dialogs).");
    std::puts("Not built yet: the engine, the framework, the game logic, the menus and the game itself,");
    std::puts("so there is no window to open. Run ./test to see what works.");
    return 0;
}
