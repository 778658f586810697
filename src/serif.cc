#include "serif.h"

#include <limits>
#include <utility>

Serif::Serif(Clock& clock) : clock(clock) { speed = kStartSpeed; }

Serif::~Serif() {
  end();
  wait();
}

int Serif::run() {
  while (!done) clock.delay(kPassDelay);
  return 0;
}

ImagePtr Serif::get() {
  std::lock_guard<std::mutex> lock(curMu);
  return cur;
}

ImagePtr Serif::swapCur(ImagePtr c) {
  std::lock_guard<std::mutex> lock(curMu);
  std::swap(cur, c);
  return c;
}

void Serif::end() { done = true; }

void Serif::flipStop() { stop = !stop; }

void Serif::speedUp() {
  int32_t s = speed - kSpeedStep;
  speed = s < kSpeedFloor ? kSpeedFloor : s;
  postSpeed();
}

void Serif::speedDown() {
  // No upper limit in practice; stop at the last whole second an int32 holds
  // instead of overflowing after two million presses.
  constexpr int32_t top = std::numeric_limits<int32_t>::max() / kSpeedStep * kSpeedStep;
  int32_t s = speed;
  speed = s > top - kSpeedStep ? top : s + kSpeedStep;
  postSpeed();
}

void Serif::postSpeed() { setMsg(std::to_string(speed / 1000) + " Sec/Pic"); }

void Serif::setMsg(std::string m) {
  msg = std::move(m);
  msgTicks = clock.ticks();
}

std::string Serif::status() {
  uint32_t now = clock.ticks();
  if (now < msgTicks + kMsgTime) return msg;
  if (stop) return "PAUSE";
  if (error != 0) return "ERROR";
  if (uint32_t began = loading; began != 0)
    return "LOADING" + std::string((now - began) / 100 % 10, '.');
  return {};
}
