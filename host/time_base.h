// When the machine's sound is heard. Emulated time runs ahead of the ear by
// as much as the front end renders ahead of its sound card: what the editor
// shows as playing, and when it takes a run as over, keeps to the ear.
#pragma once
#include <cstdint>
#include <optional>

namespace wv {

class TimeBase {
 public:
  // The emulated moment of the sound being heard now.
  virtual uint64_t HeardAt() const = 0;
  // Drops what was rendered and not heard yet, so a run the user stops
  // falls silent at once.
  virtual void DropUnplayed() = 0;
  // The emulated moment the editor waits to hear, or none: the front end
  // wakes from its poll as it is heard.
  virtual void WakeWhenHeard(std::optional<uint64_t> moment) = 0;

 protected:
  ~TimeBase() = default;
};

}  // namespace wv
