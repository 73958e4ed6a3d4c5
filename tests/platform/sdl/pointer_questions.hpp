// How often the program asked the X server where the pointer is: each question is a round trip.
#pragma once

namespace sdl_test {

int pointer_questions();

}  // namespace sdl_test
