// The marked area as the sound file's sustain loop: written as WAV's smpl,
// AIFF's MARK and INST and 8SVX's VHDR, checked byte by byte here, and read
// back from files laid out by hand as other programs write them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>

#include "document/sample.h"
#include "files/sample_file.h"
#include "shell/dispatcher.h"
#include "sound/play_commands.h"
#include "tests/file_fixture.h"
#include "tests/sound_fixture.h"

namespace wv {
namespace {

using testing::InScratchDirectory;
using testing::ScratchDirectory;
using testing::SoundEditor;

// Low byte first: Le(1000, 2) gives E8 03. Bits above the asked width are dropped, and the width
// may not pass 8, since a 64-bit value cannot be shifted by 64.
std::string Le(uint64_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s += char(v >> (8 * i));
  return s;
}
// High byte first: Be(0x10000, 4) gives 00 01 00 00. The same width limit of 8 holds.
std::string Be(uint64_t v, int bytes) {
  std::string s;
  for (int i = bytes - 1; i >= 0; --i) s += char(v >> (8 * i));
  return s;
}
// Each char goes through uint8_t first: where char is signed, a byte such as E8 would otherwise
// widen to FFFFFFE8 and spoil the higher bytes. Nothing here checks the length, so four bytes must
// exist at `at`.
uint32_t ReadLe(const std::string& s, size_t at) {
  return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
         uint32_t(uint8_t(s[at + 3])) << 24;
}
// Shifts in one byte at a time, so two-byte fields of AIFF read with the same code. More than 4
// bytes would push the first ones out of the result.
uint32_t ReadBe(const std::string& s, size_t at, int bytes = 4) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | uint8_t(s[at + size_t(i)]);
  return v;
}
// RIFF and IFF chunks start at even offsets. The added zero is not part of the chunk's size, so
// callers take the size from the data before padding.
std::string Padded(std::string chunk) { return chunk.size() % 2 ? chunk + '\0' : chunk; }

// The data of the first chunk named id in a RIFF or IFF file (little- or
// big-endian sizes), walked by hand from offset 12.
std::optional<std::string> Chunk(const std::string& file, const char* id, bool bigEndian) {
  // Twelve bytes hold the outer id, its size and the form type. The condition leaves room for a
  // whole chunk header, so reading the size stays inside the file.
  for (size_t at = 12; at + 8 <= file.size();) {
    const uint32_t size = bigEndian ? ReadBe(file, at + 4) : ReadLe(file, at + 4);
    // substr stops at the file's end when the size claims more, so a test that cares about the
    // length has to check it.
    if (file.compare(at, 4, id) == 0) return file.substr(at + 8, size);
    // The last term steps over the pad byte: a chunk at 12 with 3001 bytes of data is followed by
    // one at 12 + 8 + 3001 + 1 = 3022.
    at += 8 + size + size % 2;
  }
  // A missing chunk is told apart from one with no data, which comes back as an empty string.
  return std::nullopt;
}

// 13 is odd, so 256 steps go through all byte values, and i / 256 moves each further run by one:
// byte 0 is 0 but byte 256 is 1. Data shifted by a whole run therefore still compares unequal.
std::string Ramp(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += char(i * 13 + i / 256);
  return bytes;
}

// Another program's files, chunk by chunk.
std::string WaveWithLoops(const std::string& bytes, uint32_t rate,
                          std::vector<std::pair<uint32_t, uint32_t>> typeStart, std::vector<uint32_t> ends) {
  // PCM, one channel, 8 bits. A frame is one byte, which is why the rate appears a second time as
  // bytes per second.
  const std::string format =
      "fmt " + Le(16, 4) + Le(1, 2) + Le(1, 2) + Le(rate, 4) + Le(rate, 4) + Le(1, 2) + Le(8, 2);
  // Nine 4-byte fields make the 36-byte header: the third is the sample period in nanoseconds, the
  // fourth the unity note, the eighth the number of loops.
  std::string sampler = Le(0, 4) + Le(0, 4) + Le(1000000000 / rate, 4) + Le(60, 4) + Le(0, 4) + Le(0, 4) +
                        Le(0, 4) + Le(uint32_t(ends.size()), 4) + Le(0, 4);
  // typeStart and ends run in parallel, so typeStart needs an entry for each end. A record takes
  // 24 bytes, and its end names the last sample inside the loop: 499 closes a loop that an area
  // would end at 500.
  for (size_t i = 0; i < ends.size(); ++i)
    sampler += Le(uint32_t(i), 4) + Le(typeStart[i].first, 4) + Le(typeStart[i].second, 4) + Le(ends[i], 4) +
               Le(0, 4) + Le(0, 4);
  // The sampler data is a multiple of four bytes long and needs no padding; the sound may be odd,
  // so it is padded while its size field keeps the true count.
  const std::string body = "WAVE" + format + "smpl" + Le(uint32_t(sampler.size()), 4) + sampler + "data" +
                           Le(uint32_t(bytes.size()), 4) + Padded(bytes);
  // The outer size leaves out the id and the size field itself, 8 bytes.
  return "RIFF" + Le(uint32_t(body.size()), 4) + body;
}

std::string IffChunk(const char* id, const std::string& data) {
  return id + Be(uint32_t(data.size()), 4) + Padded(data);
}

// COMM's rate as an 80-bit extended number, for whole rates.
std::string Extended(uint32_t rate) {
  // Shifts the rate until its top bit is set, as the format stores that bit explicitly, and counts
  // the exponent down with it. 11025 takes 18 shifts: exponent 13, stored as 16396, and mantissa
  // AC440000. The rate must not be 0, which has no bit to bring up.
  int exponent = 31;
  while (!(rate & 0x80000000u)) rate <<= 1, --exponent;
  return Be(uint32_t(16383 + exponent), 2) + Be(rate, 4) + Be(0, 4);
}

std::string AiffWithLoop(const std::string& bytes, uint32_t rate, uint16_t playMode, uint32_t begin,
                         uint32_t end) {
  // AIFF keeps signed samples. Flipping the top bit turns the unsigned middle 128 into 0 and the
  // unsigned 0 into -128.
  std::string signedBytes;
  for (char b : bytes) signedBytes += char(uint8_t(b) ^ 0x80);
  const std::string comm = Be(1, 2) + Be(uint32_t(bytes.size()), 4) + Be(8, 2) + Extended(rate);
  // The ids 7 and 9 differ from the markers' places in the list, so a reader that took them as
  // indexes would miss the loop. Positions lie between samples, so `end` is the first sample after
  // the loop. The closing zeros of each marker are an empty name with its padding.
  const std::string marks = Be(2, 2) + Be(7, 2) + Be(begin, 4) + Be(0, 2) + Be(9, 2) + Be(end, 4) + Be(0, 2);
  // Six single bytes for notes and velocities, two of gain, then the sustain loop as play mode and
  // two marker ids. The six zeros are a release loop that is switched off, for 20 bytes in all.
  const std::string inst =
      std::string{60, 0, 0, 127, 1, 127} + Be(0, 2) + Be(playMode, 2) + Be(7, 2) + Be(9, 2) + Be(0, 6);
  // SSND opens with an offset and a block size, both 0, ahead of the samples.
  const std::string body = "AIFF" + IffChunk("COMM", comm) + IffChunk("MARK", marks) +
                           IffChunk("INST", inst) + IffChunk("SSND", Be(0, 4) + Be(0, 4) + signedBytes);
  return "FORM" + Be(uint32_t(body.size()), 4) + body;
}

std::string SvxWithLoop(const std::string& bytes, uint16_t rate, uint32_t oneShot, uint32_t repeat) {
  std::string signedBytes;
  for (char b : bytes) signedBytes += char(uint8_t(b) ^ 0x80);
  // The loop has no positions of its own: it starts where the one-shot part ends and lasts
  // `repeat` samples. Nothing ties the two lengths to the body's size, which lets a case describe
  // a loop longer than its sound. The last field is full volume, 1.0 in 16.16 fixed point.
  const std::string vhdr =
      Be(oneShot, 4) + Be(repeat, 4) + Be(0, 4) + Be(rate, 2) + Be(1, 1) + Be(0, 1) + Be(0x10000, 4);
  const std::string body = "8SVX" + IffChunk("VHDR", vhdr) + IffChunk("BODY", signedBytes);
  return "FORM" + Be(uint32_t(body.size()), 4) + body;
}

class SoundLoop : public InScratchDirectory {
 protected:
  void SetUp() override { Start(); }
  // As the load command reads a file: into an empty sample.
  void Load(const std::string& name) {
    Empty(wv.ed.sample);
    wv.ed.sample.FileName = name;
    // A failed ASSERT leaves this helper alone and the calling test goes on, so its later failures
    // may be mere consequences.
    ASSERT_EQ(ReadSampleFile(wv.ed.files), 0);
  }
  void Save(const std::string& name) {
    wv.ed.sample.FileName = name;
    ASSERT_EQ(WriteSampleFile(wv.ed.files), 0);
  }
  // Begin is the first sample inside and end the first one after it; -1 for both means no area.
  std::pair<int32_t, int32_t> Area() const { return {wv.ed.sample.AreaBegin, wv.ed.sample.AreaEnd}; }
};

TEST_F(SoundLoop, TheAreaComesBackFromEveryFormatWithLoops) {
  dir.WriteFile("in.raw", Ramp(3000));
  for (const char* name : {"loop.wav", "loop.aiff", "loop.8svx"}) {
    SCOPED_TRACE(name);
    Load("in.raw");
    wv.ed.sample.Speed = 22050;
    wv.ed.sample.AreaBegin = 700, wv.ed.sample.AreaEnd = 2100;
    Save(name);
    // Load empties the sample first, so the marks compared next can come from the file and not
    // from the assignment above.
    Load(name);
    EXPECT_EQ(Area(), std::make_pair(700, 2100));
    EXPECT_EQ(StoreBytes(0, 3000), Ramp(3000));
    // Without an area no loop is written, and none comes back.
    wv.ed.sample.AreaBegin = wv.ed.sample.AreaEnd = -1;
    Save(name);
    Load(name);
    EXPECT_EQ(Area(), std::make_pair(-1, -1));
  }
}

TEST_F(SoundLoop, TheWaveSamplerChunkHoldsTheAreaAsOneForwardLoop) {
  dir.WriteFile("in.raw", Ramp(3000));
  Load("in.raw");
  wv.ed.sample.Speed = 22050;
  wv.ed.sample.AreaBegin = 700, wv.ed.sample.AreaEnd = 2100;
  Save("loop.wav");
  const auto smpl = Chunk(dir.ReadFile("loop.wav"), "smpl", false);
  ASSERT_TRUE(smpl);
  ASSERT_EQ(smpl->size(), 36u + 24u);
  // Whole nanoseconds, rounded down: 45351 for 22050 Hz.
  EXPECT_EQ(ReadLe(*smpl, 8), 1000000000u / 22050) << "sample period in ns";
  EXPECT_EQ(ReadLe(*smpl, 12), 60u) << "MIDI unity note";
  EXPECT_EQ(ReadLe(*smpl, 28), 1u) << "one loop";
  EXPECT_EQ(ReadLe(*smpl, 36 + 4), 0u) << "forward";
  EXPECT_EQ(ReadLe(*smpl, 36 + 8), 700u) << "start";
  // The area's end lies one past the loop, smpl's end is inside it: 2100 - 1.
  EXPECT_EQ(ReadLe(*smpl, 36 + 12), 2099u) << "end: the loop's last sample";
  EXPECT_EQ(ReadLe(*smpl, 36 + 20), 0u) << "play count: endless";
  // Save block writes the area alone, and no loop.
  wv.ed.sample.FileName = "block.wav";
  ASSERT_EQ(WriteBlockFile(wv.ed.files), 0);
  EXPECT_FALSE(Chunk(dir.ReadFile("block.wav"), "smpl", false));
}

TEST_F(SoundLoop, AiffMarkersSitAtTheAreaEndsAndTheSustainLoopRunsBetweenThem) {
  dir.WriteFile("in.raw", Ramp(3001));
  Load("in.raw");
  wv.ed.sample.AreaBegin = 701, wv.ed.sample.AreaEnd = 2100;
  Save("loop.aiff");
  const std::string file = dir.ReadFile("loop.aiff");
  // SSND holds 8 + 3001 bytes, an odd number, so this also checks that the pad byte is counted in
  // the outer size.
  EXPECT_EQ(ReadBe(file, 4), file.size() - 8) << "FORM size";
  const auto mark = Chunk(file, "MARK", true), inst = Chunk(file, "INST", true);
  ASSERT_TRUE(mark && inst);
  ASSERT_EQ(mark->size(), 2u + 2 * 8);
  EXPECT_EQ(ReadBe(*mark, 0, 2), 2u);
  // The ids are read from the file, as their values are free; what matters is that INST names the
  // same two.
  const uint32_t beginId = ReadBe(*mark, 2, 2), endId = ReadBe(*mark, 10, 2);
  EXPECT_EQ(ReadBe(*mark, 4), 701u);
  EXPECT_EQ(ReadBe(*mark, 12), 2100u);
  ASSERT_EQ(inst->size(), 20u);
  EXPECT_EQ((*inst)[0], 60) << "base note";
  EXPECT_EQ(ReadBe(*inst, 8, 2), 1u) << "sustain loop forward";
  EXPECT_EQ(ReadBe(*inst, 10, 2), beginId);
  EXPECT_EQ(ReadBe(*inst, 12, 2), endId);
  EXPECT_EQ(ReadBe(*inst, 14, 2), 0u) << "no release loop";
  // sox has to be installed. Asking for u8 undoes the signed storage, so the result compares
  // directly with the bytes that were loaded.
  ASSERT_EQ(std::system("sox loop.aiff -t u8 back.u8"), 0) << "sox still reads it";
  EXPECT_EQ(dir.ReadFile("back.u8"), Ramp(3001));
}

TEST_F(SoundLoop, EightSvxRepeatsTheAreaAfterItsOneShotPart) {
  dir.WriteFile("in.raw", Ramp(3000));
  Load("in.raw");
  wv.ed.sample.AreaBegin = 700, wv.ed.sample.AreaEnd = 2100;
  Save("loop.8svx");
  const std::string file = dir.ReadFile("loop.8svx");
  const auto vhdr = Chunk(file, "VHDR", true), body = Chunk(file, "BODY", true);
  ASSERT_TRUE(vhdr && body);
  EXPECT_EQ(ReadBe(*vhdr, 0), 700u) << "oneShotHiSamples";
  EXPECT_EQ(ReadBe(*vhdr, 4), 1400u) << "repeatHiSamples";
  // The one-shot and repeat parts cover 2100 samples; the 900 after the loop must still be stored.
  EXPECT_EQ(body->size(), 3000u) << "the whole sample";
}

TEST_F(SoundLoop, LoopsWrittenByOtherProgramsBecomeTheArea) {
  const std::string bytes = Ramp(2000);
  constexpr LoopType kForward = LoopType::Forward, kPingPong = LoopType::PingPong;
  // What the rows fix: smpl's inclusive end 499 becomes 500; the first of several loops counts,
  // whatever the type of the second; a backward loop is taken as forward; an end past the sound is
  // cut to 2000; a loop that starts past it is dropped together with its type.
  struct Case {
    const char* name;
    std::string file;
    std::pair<int32_t, int32_t> area;
    LoopType type;
  } cases[] = {
      {"forward.wav", WaveWithLoops(bytes, 11025, {{0, 100}}, {499}), {100, 500}, kForward},
      {"pingpong.wav", WaveWithLoops(bytes, 11025, {{1, 100}}, {499}), {100, 500}, kPingPong},
      {"backward.wav", WaveWithLoops(bytes, 11025, {{2, 100}}, {499}), {100, 500}, kForward},
      {"two.wav", WaveWithLoops(bytes, 11025, {{0, 300}, {1, 10}}, {999, 20}), {300, 1000}, kForward},
      {"ping-pong first.wav",
       WaveWithLoops(bytes, 11025, {{1, 300}, {0, 10}}, {999, 20}),
       {300, 1000},
       kPingPong},
      {"past the end.wav", WaveWithLoops(bytes, 11025, {{1, 1500}}, {5000}), {1500, 2000}, kPingPong},
      {"all past the end.wav", WaveWithLoops(bytes, 11025, {{1, 2500}}, {5000}), {-1, -1}, kForward},
      {"forward.aiff", AiffWithLoop(bytes, 11025, 1, 250, 1250), {250, 1250}, kForward},
      {"pingpong.aiff", AiffWithLoop(bytes, 11025, 2, 250, 1250), {250, 1250}, kPingPong},
      {"no loop.aiff", AiffWithLoop(bytes, 11025, 0, 250, 1250), {-1, -1}, kForward},
      {"past the end.aiff", AiffWithLoop(bytes, 11025, 2, 250, 9999), {250, 2000}, kPingPong},
      {"repeat.8svx", SvxWithLoop(bytes, 11025, 1200, 600), {1200, 1800}, kForward},
      {"one shot.8svx", SvxWithLoop(bytes, 11025, 2000, 0), {-1, -1}, kForward},
      {"past the end.8svx", SvxWithLoop(bytes, 11025, 1200, 6000), {1200, 2000}, kForward},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.WriteFile(c.name, c.file);
    Load(c.name);
    EXPECT_EQ(wv.ed.sample.EditLen, 2000);
    EXPECT_EQ(wv.ed.sample.Speed, 11025);
    EXPECT_EQ(Area(), c.area);
    // Checked without a loop too: "all past the end.wav" and "no loop.aiff" each follow a
    // ping-pong row, so a type left over from the load before would show.
    EXPECT_EQ(wv.ed.sample.loopType, c.type);
    EXPECT_EQ(StoreBytes(0, 2000), bytes);
  }
}

// A file too fast to play is halved: its loop moves with the sound and keeps
// its type.
TEST_F(SoundLoop, AResampledLoopKeepsItsType) {
  dir.WriteFile("fast.wav", WaveWithLoops(Ramp(2000), 96000, {{1, 100}}, {499}));
  Load("fast.wav");
  EXPECT_EQ(wv.ed.sample.Speed, 48000);
  // The file's loop is 100 to 500 with the end made exclusive; both ends halve with the rate.
  EXPECT_EQ(Area(), std::make_pair(50, 250));
  EXPECT_EQ(wv.ed.sample.loopType, LoopType::PingPong);
}

// What a saved file says of its loop, read from its chunks: the type as the
// format numbers it (-1 where the format has none) and the ends.
struct WrittenLoop {
  // Wide enough for an unsigned 32-bit field as well as -1, so no number a file holds can be
  // mistaken for "none".
  int64_t type = -1;
  uint32_t begin = 0, end = 0;
  bool operator==(const WrittenLoop&) const = default;
};
// Lets gtest print both loops in words when a comparison fails.
std::ostream& operator<<(std::ostream& out, const WrittenLoop& loop) {
  return out << "type " << loop.type << ", " << loop.begin << "-" << loop.end;
}

std::optional<WrittenLoop> LoopWritten(const std::string& file) {
  if (file.compare(0, 4, "RIFF") == 0) {
    const auto smpl = Chunk(file, "smpl", false);
    if (!smpl || smpl->size() < 36 + 24) return std::nullopt;
    // Adding 1 makes the end exclusive, so one expected pair of ends serves all formats.
    return WrittenLoop{ReadLe(*smpl, 36 + 4), ReadLe(*smpl, 36 + 8), ReadLe(*smpl, 36 + 12) + 1};
  }
  if (file.compare(8, 4, "AIFF") == 0) {
    const auto mark = Chunk(file, "MARK", true), inst = Chunk(file, "INST", true);
    if (!mark || !inst || inst->size() < 14) return std::nullopt;
    // Markers of empty names: an id, a position and two bytes of name each.
    const auto position = [&](uint32_t id) {
      // Steps of 8 fit only markers with empty names; a longer name would put the following ids at
      // other offsets.
      for (size_t at = 2; at + 8 <= mark->size(); at += 8)
        if (ReadBe(*mark, at, 2) == id) return ReadBe(*mark, at + 2);
      // An id with no marker gives 4294967295, which matches no expected position.
      return uint32_t(-1);
    };
    return WrittenLoop{ReadBe(*inst, 8, 2), position(ReadBe(*inst, 10, 2)), position(ReadBe(*inst, 12, 2))};
  }
  const auto vhdr = Chunk(file, "VHDR", true);
  if (!vhdr) return std::nullopt;
  // The repeat starts where the one-shot part stops: 700 + 1400 gives the end 2100.
  return WrittenLoop{-1, ReadBe(*vhdr, 0), ReadBe(*vhdr, 0) + ReadBe(*vhdr, 4)};
}

// WAV's smpl type 1 and AIFF's INST play mode 2 say ping-pong, and such a
// file comes back ping-pong; 8SVX has no such loop and writes the same file
// for both.
TEST_F(SoundLoop, ThePingPongTypeTravelsWithTheLoop) {
  struct Case {
    const char* name;
    LoopType type;
    WrittenLoop written;
    LoopType back;
  } cases[] = {
      {"loop.wav", LoopType::Forward, {0, 700, 2100}, LoopType::Forward},
      {"loop.wav", LoopType::PingPong, {1, 700, 2100}, LoopType::PingPong},
      {"loop.aiff", LoopType::Forward, {1, 700, 2100}, LoopType::Forward},
      {"loop.aiff", LoopType::PingPong, {2, 700, 2100}, LoopType::PingPong},
      {"loop.8svx", LoopType::Forward, {-1, 700, 2100}, LoopType::Forward},
      {"loop.8svx", LoopType::PingPong, {-1, 700, 2100}, LoopType::Forward},
  };
  dir.WriteFile("in.raw", Ramp(3000));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.type == LoopType::PingPong ? " ping-pong" : " forward"));
    Load("in.raw");
    wv.ed.sample.Speed = 22050;
    wv.ed.sample.AreaBegin = 700, wv.ed.sample.AreaEnd = 2100;
    // The reference copy has to be saved before loopType is set, while the sample still has the
    // forward type that the raw load left.
    Save("forward " + std::string(c.name));
    wv.ed.sample.loopType = c.type;
    Save(c.name);
    const std::string file = dir.ReadFile(c.name), forward = dir.ReadFile("forward " + std::string(c.name));
    EXPECT_EQ(LoopWritten(file), c.written);
    // Nothing else in the file depends on the type: a ping-pong loop differs
    // from a forward one in its type's byte alone, where the format has one.
    ASSERT_EQ(file.size(), forward.size());
    size_t differing = 0;
    for (size_t i = 0; i < file.size(); ++i) differing += file[i] != forward[i];
    // The types are small numbers, 0 against 1 in WAV and 1 against 2 in AIFF, so one byte of the
    // field changes. A forward case is compared with its own like and must not differ at all.
    const bool typeWritten = c.written.type >= 0 && c.type == LoopType::PingPong;
    EXPECT_EQ(differing, typeWritten ? 1u : 0u);
    Load(c.name);
    EXPECT_EQ(Area(), std::make_pair(700, 2100));
    EXPECT_EQ(wv.ed.sample.loopType, c.back);
    EXPECT_EQ(StoreBytes(0, 3000), Ramp(3000));
  }
}

// The loop type is one of the values a load's step puts back: undone, the
// sample's type before the load; redone, the file's.
TEST_F(SoundLoop, UndoAndRedoOfALoadPutTheLoopTypeBack) {
  dir.WriteFile("forward.wav", WaveWithLoops(Ramp(2000), 11025, {{0, 100}}, {499}));
  dir.WriteFile("pingpong.aiff", AiffWithLoop(Ramp(2000), 11025, 2, 250, 1250));
  dir.WriteFile("in.raw", Ramp(3000));
  dir.WriteFile("other.raw", Ramp(2500));
  // `before` and `after` differ in each row, so an undo or redo that left the type alone would
  // fail.
  struct Case {
    const char* file;
    LoopType before, after;
  } cases[] = {
      {"forward.wav", LoopType::PingPong, LoopType::Forward},
      {"pingpong.aiff", LoopType::Forward, LoopType::PingPong},
      {"other.raw", LoopType::PingPong, LoopType::Forward},  // no loop: a fresh sample's
  };
  const auto command = [&](CommandCode code, const std::string& events = "") {
    return WithEvents(events, [&] { DispatchCommand(wv.ed, code); });
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Load("in.raw");
    wv.ed.sample.AreaBegin = 10, wv.ed.sample.AreaEnd = 20;
    wv.ed.sample.loopType = c.before;
    // The load goes through the command here, since it is the command's step that the undo below
    // takes back.
    ASSERT_TRUE(command('l', "text " + std::string(c.file) + "\nkey ENTER\n"));
    ASSERT_EQ(wv.ed.sample.FileName, c.file);
    EXPECT_EQ(wv.ed.sample.loopType, c.after);
    // The second round shows that the values survive being swapped out and in again.
    for (int round = 0; round < 2; ++round) {
      ASSERT_TRUE(command(kKeyCtrlZ));
      EXPECT_EQ(wv.ed.sample.loopType, c.before) << "undo, round " << round;
      EXPECT_EQ(Area(), std::make_pair(10, 20));
      ASSERT_TRUE(command(kKeyCtrlY));
      EXPECT_EQ(wv.ed.sample.loopType, c.after) << "redo, round " << round;
    }
  }
}

TEST_F(SoundLoop, AMergeKeepsTheMarksAndIgnoresTheMergedLoop) {
  dir.WriteFile("looped.wav", WaveWithLoops(Ramp(2000), 11025, {{0, 100}}, {499}));
  Load("looped.wav");
  wv.ed.sample.AreaBegin = 10, wv.ed.sample.AreaEnd = 20;
  wv.ed.sample.FileName = "looped.wav";
  // Called directly because Load would empty the sample, leaving nothing to merge into. 2000 bytes
  // joined by 2000 make the 4000 below.
  ASSERT_EQ(ReadSampleFile(wv.ed.files, SampleReading::Merge), 0);
  EXPECT_EQ(wv.ed.sample.EditLen, 4000);
  EXPECT_EQ(Area(), std::make_pair(10, 20));
}

// After the load, the loop test plays its lead-in and then exactly the
// file's loop, over and over.
TEST(SoundLoopPlayed, TheLoopTestPlaysTheFilesLoop) {
  ScratchDirectory dir;
  const std::string bytes = Ramp(30000);
  dir.WriteFile("looped.wav", WaveWithLoops(bytes, 8000, {{0, 12000}}, {16999}));
  SoundEditor wv({"/X1"});
  // The full path is given because this test uses a plain ScratchDirectory and not the fixture the
  // others run in.
  wv.ed.sample.FileName = (dir / "looped.wav").string();
  ASSERT_EQ(ReadSampleFile(wv.ed.files), 0);
  ASSERT_EQ(wv.ed.sample.AreaBegin, 12000);
  ASSERT_EQ(wv.ed.sample.AreaEnd, 17000);
  // Queued before playing starts, as the key is what ends the endless loop. Four seconds at 8000
  // Hz are about 32000 bytes, more than the 27000 that the lead-in and two rounds need.
  wv.Script("wait 4000\nkey x\n");
  PlayCommand(wv.ed.player, 'e');
  // The lead-in is the 20000 bytes before the loop's end, from the start here.
  std::string expected = bytes.substr(0, 17000);
  while (expected.size() < wv.log.size()) expected += bytes.substr(12000, 5000);
  // The key can stop the sound in the middle of a round, so the expected bytes are cut to what was
  // played.
  expected.resize(wv.log.size());
  ASSERT_GT(wv.log.size(), 17000u + 2 * 5000u) << "the loop came round at least twice";
  // Comparing inside EXPECT_TRUE keeps a failure from printing both strings of tens of thousands
  // of bytes.
  EXPECT_TRUE(std::string(wv.log.begin(), wv.log.end()) == expected);
}

}  // namespace
}  // namespace wv
