// An X error met by the next X connection the program opens, before its opener makes a call of
// its own on it: what SDL's video start meets when the server refuses something early.
#pragma once

namespace sdl_test {

// The next connection opened meets the error of a message to a window that has just gone.
void arm_x_error_at_next_open();

}  // namespace sdl_test
