// The window's time base. With a card, emulated time runs a lead ahead of
// what the card has played, so the card never runs short and a stop still
// silences it at once; what is heard now lies that far behind. While the
// machine listens (the Sound Blaster's speaker is off for it) the card plays
// silence, so emulated time keeps to the card's clock without running the
// lead ahead: the microphone's sound is read as soon as it is heard. Without
// a card, emulated time follows the wall clock. A card quiet for a while is
// let go and taken again for the next sound; its clock stands still between.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "frontends/sdl/sdl_audio.h"
#include "host/time_base.h"

namespace wv {

class Machine;

class CardClock : public TimeBase {
 public:
  // The card is let go after quietMicros of wall-clock time without sound.
  explicit CardClock(SdlAudio& audio, uint64_t quietMicros = kQuietMicrosBeforeRelease)
      : audio(audio), quietMicros(quietMicros) {}
  CardClock(const CardClock&) = delete;
  CardClock& operator=(const CardClock&) = delete;
  void Attach(Machine& machine) { this->machine = &machine; }

  uint64_t HeardAt() const override;
  void DropUnplayed() override { audio.DropUnplayed(); }
  void WakeWhenHeard(std::optional<uint64_t> moment) override { awaited = moment; }

  // The front end's poll point: with a card, emulated time runs while a
  // timer handler does (and on, until the sound has died away), as far as
  // keeps the card fed its lead ahead; without one it follows the wall clock.
  void CatchUp(uint64_t wallMicros);
  // Whether CatchUp has more to do later, and in how many milliseconds.
  bool Busy() const;
  int MillisUntilDue() const;
  // Closes the card and says how it kept up.
  void StopPlaying();

  // The microphone's side: the machine listens from now on, until the run
  // that listens is over.
  void Listen() { listening = audio.PlaysInRealTime(); }
  bool Listening() const { return listening; }
  // The card's samples played while a recording waited for the microphone's
  // first sound: emulated time leaves them out.
  void LeaveOut(uint64_t cardSamples) { waitedSamples += cardSamples; }
  uint32_t LeadMillis() const { return leadMillis; }

  // The card is fed this far ahead at first and at least; the lead grows
  // each time the card runs short and shrinks back after a while without.
  static constexpr uint32_t kLeadMillis = 100, kMostLeadMillis = 500;
  static constexpr uint64_t kQuietMicrosBeforeRelease = 5000000;

 private:
  // Lets the card go once it has been quiet long enough, and takes it again
  // as soon as there is sound for it.
  void KeepCardForSound(uint64_t wallMicros);
  void FollowDropouts();
  void ShrinkLead(uint64_t wallMicros);
  size_t LeadSamples() const { return size_t(audio.CardRate()) * leadMillis / 1000; }
  size_t RefillSamples() const;

  SdlAudio& audio;
  const uint64_t quietMicros;
  Machine* machine = nullptr;
  std::optional<uint64_t> quietSinceMicros;
  // What was heard never goes back, whatever the last callback's buffer held.
  mutable uint64_t heardMost = 0;
  uint32_t leadMillis = kLeadMillis, mostLeadMillis = kLeadMillis;
  uint64_t dropoutsFollowed = 0, dropoutsWhenCalm = 0, calmSinceMicros = 0;

  bool listening = false;
  uint64_t listenedFrom = 0;              // the emulated moment listening began
  std::optional<uint64_t> listenedSince;  // the card's samples played then
  uint64_t waitedSamples = 0;
  std::optional<uint64_t> awaited;
};

}  // namespace wv
