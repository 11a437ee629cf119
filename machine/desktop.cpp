/*
 * Turns desktop events into keystrokes while a set of them is accepted, and keeps what a key
 * cannot carry, the path or the pointer's column, for the program to fetch.
 */
#include "machine/desktop.h"

#include <algorithm>
#include <cstdlib>

namespace wv {

namespace {
// The BIOS keyboard buffer's room: a faster wheel than that types no more.
constexpr int kMostNotches = 15;
}  // namespace

std::optional<std::string> Desktop::TakeDroppedFile() {
  std::optional<std::string> taken;
  // Leaves the member empty, so a second call returns none.
  taken.swap(droppedFile);
  return taken;
}

bool Desktop::FileDropped(const std::string& path) {
  if (!accepted) return false;
  droppedFile = path;
  keyboard.StoreKey(accepted->fileDropped);
  return true;
}

bool Desktop::WheelTurned(int notches) {
  if (!accepted || notches == 0 || !mouse.installed) return false;
  const BiosKey key = notches > 0 ? accepted->wheelUp : accepted->wheelDown;
  wheelX = mouse.X();
  // The sign has already picked the key: -20 notches store wheelDown 15 times.
  for (int i = std::min(std::abs(notches), kMostNotches); i > 0; --i) keyboard.StoreKey(key);
  return true;
}

bool Desktop::WindowClosed() {
  if (!accepted) return false;
  keyboard.StoreKey(accepted->windowClosed);
  return true;
}

}  // namespace wv
