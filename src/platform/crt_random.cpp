// The generator is header-only; this unit keeps the library non-empty until the layer grows.
#include "platform/crt_random.hpp"
