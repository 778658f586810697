#include "base/clock.h"

Clock::~Clock() = default;
