#include "frontends/sdl/card_clock.h"

#include <algorithm>

#include "machine/machine.h"

namespace wv {

namespace {
// The card is topped up to this much past its lead once it falls below.
constexpr uint32_t kRefillMillis = 20;
constexpr double kLeadGrowth = 1.5, kLeadShrink = 0.9;
constexpr uint64_t kCalmMicrosBeforeShrinking = 5000000;
// While the machine listens, the polls come this often.
constexpr int kListeningPollMillis = 20;
constexpr uint64_t kMicrosPerSecond = 1000000;
}  // namespace

uint64_t CardClock::HeardAt() const {
  if (!audio.HasCard()) return machine->timer.Now();
  return audio.RenderedFrom() + audio.RenderedPlayed() * kTimerClockHz / audio.CardRate();
}

bool CardClock::Busy() const {
  return machine->timer.HandlerInstalled() || (audio.HasCard() && !machine->sound.renderer.Settled());
}

int CardClock::MillisUntilDue() const {
  if (!audio.HasCard()) return 1;
  if (listening) return kListeningPollMillis;
  const uint64_t queuedMillis = audio.Queued() * 1000 / audio.CardRate(), topUpAt = leadMillis;
  uint64_t due = queuedMillis > topUpAt ? queuedMillis - topUpAt : 0;
  // The editor waits for a moment to be heard (the end of a run).
  const uint64_t heardNow = HeardAt();
  if (awaited && *awaited > heardNow)
    due = std::min(due, ((*awaited - heardNow) * 1000 + kTimerClockHz - 1) / kTimerClockHz);
  return int(std::max<uint64_t>(due, 1));
}

void CardClock::CatchUp(uint64_t wallMicros) {
  Machine& m = *machine;
  if (!audio.HasCard()) {
    m.CatchUp(wallMicros * kTimerClockHz / kMicrosPerSecond);
    return;
  }
  FollowDropouts();
  audio.AtPoll();
  // The run that listened is over: what follows (a tail) is sound again.
  if (listenedSince && !m.timer.HandlerInstalled()) listening = false;
  if (!listening) listenedSince.reset(), waitedSamples = 0;
  if (Busy() && listening) {
    const uint64_t played = audio.CardSamplesPlayed();
    if (!listenedSince) listenedFrom = m.timer.Now(), listenedSince = played;
    // Read between a callback's two stores the clock may seem a buffer back.
    const uint64_t since = played - std::min(played, *listenedSince);
    m.CatchUp(listenedFrom + (since - std::min(since, waitedSamples)) * kTimerClockHz / audio.CardRate());
  } else if (Busy()) {
    ShrinkLead(wallMicros);
    // Topped up past the lead, so the resampler's uneven output never
    // leaves it short right after.
    const size_t lead = LeadSamples(), queued = audio.Queued();
    if (queued < lead)
      m.CatchUp(m.timer.Now() + (lead + RefillSamples() - queued) * kTimerClockHz / audio.CardRate());
  }
  // A tail that has died away leaves the rest of the ring to play out; the
  // silence of a machine that listens is no sound to keep up.
  audio.SetFeeding(Busy() && !listening);
}

void CardClock::StopPlaying() {
  audio.StopPlaying();
  FollowDropouts();
  audio.ReportShortfalls(mostLeadMillis);
}

size_t CardClock::RefillSamples() const { return size_t(audio.CardRate()) * kRefillMillis / 1000; }

// Each time the card ran short it is fed further ahead.
void CardClock::FollowDropouts() {
  for (const uint64_t dropouts = audio.Dropouts(); dropoutsFollowed < dropouts; ++dropoutsFollowed) {
    leadMillis = std::min(uint32_t(leadMillis * kLeadGrowth), kMostLeadMillis);
    mostLeadMillis = std::max(mostLeadMillis, leadMillis);
  }
}

void CardClock::ShrinkLead(uint64_t wallMicros) {
  if (dropoutsFollowed != dropoutsWhenCalm || !calmSinceMicros) {
    dropoutsWhenCalm = dropoutsFollowed, calmSinceMicros = wallMicros + 1;
    return;
  }
  if (wallMicros - calmSinceMicros < kCalmMicrosBeforeShrinking) return;
  calmSinceMicros = wallMicros + 1;
  leadMillis = std::max(kLeadMillis, uint32_t(leadMillis * kLeadShrink));
}

}  // namespace wv
