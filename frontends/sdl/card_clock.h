// The window's time base. With a card, emulated time runs a lead ahead of
// what the card has played, so the card never runs short and a stop still
// silences it at once; what is heard now lies that far behind. While the
// machine listens (the Sound Blaster's speaker is off for it) the card plays
// silence, so emulated time keeps to the card's clock without running the
// lead ahead: the microphone's sound is read as soon as it is heard. Without
// a card, emulated time follows the wall clock.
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
  explicit CardClock(SdlAudio& audio) : audio(audio) {}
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

 private:
  void FollowDropouts();
  void ShrinkLead(uint64_t wallMicros);
  size_t LeadSamples() const { return size_t(audio.CardRate()) * leadMillis / 1000; }
  size_t RefillSamples() const;

  SdlAudio& audio;
  Machine* machine = nullptr;
  uint32_t leadMillis = kLeadMillis, mostLeadMillis = kLeadMillis;
  uint64_t dropoutsFollowed = 0, dropoutsWhenCalm = 0, calmSinceMicros = 0;

  bool listening = false;
  uint64_t listenedFrom = 0;              // the emulated moment listening began
  std::optional<uint64_t> listenedSince;  // the card's samples played then
  uint64_t waitedSamples = 0;
  std::optional<uint64_t> awaited;
};

}  // namespace wv
