// Sound files of today's formats: made and read back by sox, so the bytes the
// editor loads and the files it saves are checked against another program.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "document/page_runs.h"
#include "files/file_commands.h"
#include "files/sample_file.h"
#include "shell/dispatcher.h"
#include "tests/file_fixture.h"
#include "ui/status_panel.h"

namespace wv {
namespace {

using testing::InScratchDirectory;

constexpr const char* kReadError = "Read error! Press a key...";
constexpr const char* kTooBig = "File too big, rest not loaded! Press a key...";

// The command's standard output; the test fails when it does not succeed.
std::string Shell(const std::string& command) {
  std::string output;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    ADD_FAILURE() << "cannot run " << command;
    return output;
  }
  char buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  EXPECT_EQ(pclose(pipe), 0) << command;
  return output;
}

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// The conversion rule on sox's own decoding: channels averaged, each value
// x becomes floor(x * 128 + 128.5), clamped. sox hands out 32-bit values.
std::string BytesByTheRule(const std::filesystem::path& file, const std::string& effects = "") {
  const int channels = std::stoi(Shell("soxi -c " + Quoted(file)));
  const std::string raw = Shell("sox " + Quoted(file) + " -t s32 - " + effects);
  std::string bytes;
  const size_t values = raw.size() / 4;
  for (size_t frame = 0; frame + size_t(channels) <= values; frame += size_t(channels)) {
    double sum = 0;
    for (int c = 0; c < channels; ++c) {
      int32_t v;
      std::memcpy(&v, raw.data() + 4 * (frame + size_t(c)), 4);
      sum += v;
    }
    const double x = sum / channels / 2147483648.0;
    bytes += char(std::clamp(std::floor(x * 128 + 128.5), 0.0, 255.0));
  }
  return bytes;
}

double RmsDifference(const std::string& a, const std::string& b) {
  double sum = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) sum += std::pow(uint8_t(a[i]) - uint8_t(b[i]), 2);
  return std::sqrt(sum / double(std::max<size_t>(std::min(a.size(), b.size()), 1)));
}

std::string LittleEndian32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

// A 16-bit mono WAV of the given values, written by hand.
std::string WaveOf(const std::vector<int16_t>& values, uint32_t rate) {
  auto u32 = LittleEndian32;
  auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  std::string data;
  for (int16_t v : values) data += u16(uint16_t(v));
  const std::string format =
      "fmt " + u32(16) + u16(1) + u16(1) + u32(rate) + u32(rate * 2) + u16(2) + u16(16);
  return "RIFF" + u32(uint32_t(4 + format.size() + 8 + data.size())) + "WAVE" + format + "data" +
         u32(uint32_t(data.size())) + data;
}

std::string BigEndianBytes(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
uint32_t BigEndian32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | uint8_t(bytes[at + i]);
  return v;
}

// The values as a mono file that libsndfile writes in format.
void WriteBySndfile(const std::string& name, int format, const std::vector<int16_t>& values, int rate) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = format;
  SNDFILE* file = sf_open(name.c_str(), SFM_WRITE, &info);
  ASSERT_TRUE(file) << sf_strerror(nullptr);
  EXPECT_EQ(sf_writef_short(file, values.data(), sf_count_t(values.size())), sf_count_t(values.size()));
  EXPECT_EQ(sf_close(file), 0);
}

// 16-bit values that the conversion rule turns into the bytes 0, 1, … 255,
// over and over.
std::vector<int16_t> RampValues(int count) {
  std::vector<int16_t> values;
  for (int i = 0; i < count; ++i) values.push_back(int16_t((i % 256 - 128) * 256 + 100));
  return values;
}
std::string RampBytes(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += char(i % 256);
  return bytes;
}

class SoundFile : public InScratchDirectory {
 protected:
  void SetUp() override { Start(); }
  std::string MessageShown(const std::string& text) {
    return wv.TextAt(40 - int(text.size()) / 2, 14, int(text.size()), TextNormal);
  }
  // Loads name into the emptied sample, as `l` does after its selector.
  void Load(const std::string& name, const std::string& events = "") {
    wv.ed.sample.EditLen = 0;
    wv.ed.sample.EditFree = wv.ed.sample.StoreCapacity;
    wv.ed.sample.FileName = name;
    int16_t result = -2;
    ASSERT_TRUE(WithEvents(events, [&] { result = ReadSampleFile(wv.ed.files); })) << "waited for a key";
    EXPECT_EQ(result, 0);
  }
  std::string Sample() { return StoreBytes(0, wv.ed.sample.EditLen); }
};

TEST_F(SoundFile, FilesMadeBySoxLoadByTheRuleAtTheirRate) {
  struct Case {
    const char* name;
    const char* soxFormat;  // how sox writes it
    uint16_t speed;
    // A lossy coder's values come out as floats here and as sox's 32-bit
    // integers there: a value on a rounding edge may fall either way.
    bool lossy = false;
  } cases[] = {
      {"stereo16.wav", "-r 44100 -b 16 -c 2", 44100}, {"mono8.wav", "-r 11025 -b 8 -c 1", 11025},
      {"deep.aiff", "-r 22050 -b 24 -c 1", 22050},    {"lossless.flac", "-r 32000 -b 16 -c 2", 32000},
      {"vorbis.ogg", "-r 22050 -c 2", 22050, true},   {"amiga.8svx", "-r 8000 -b 8 -c 1", 8000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Noise over the whole range, and a loud tone that clips a little.
    Shell("sox -R -n " + std::string(c.soxFormat) + " " + c.name +
          " synth 0.05 whitenoise synth 0.05 sine mix 1000");
    Load(c.name);
    EXPECT_EQ(wv.ed.sample.Speed, c.speed);
    const std::string expected = BytesByTheRule(dir / c.name);
    ASSERT_EQ(wv.ed.sample.EditLen, int32_t(expected.size()));
    const std::string loaded = Sample();
    int32_t off = 0, offByMore = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
      const int difference = std::abs(uint8_t(loaded[i]) - uint8_t(expected[i]));
      off += difference != 0;
      offByMore += difference > 1;
    }
    EXPECT_EQ(offByMore, 0);
    if (c.lossy)
      EXPECT_LE(off, int32_t(expected.size()) / 100);
    else
      EXPECT_EQ(off, 0) << "bytes differ from the rule";
  }
}

TEST_F(SoundFile, AnUnsignedEightBitWaveComesInByteForByte) {
  Shell("sox -R -n -r 11025 -b 8 -e unsigned mono8.wav synth 0.05 whitenoise");
  Load("mono8.wav");
  EXPECT_EQ(Sample(), Shell("sox mono8.wav -t u8 -"));
}

// Written where no size could be filled in afterwards (through a pipe), as
// RF64 with its sizes in the ds64 chunk, or as 16-bit 8SVX whose BODY
// counts two bytes a frame: loaded whole.
TEST_F(SoundFile, HeaderSizesAreTakenAsTheirWritersMeanThem) {
  WriteBySndfile("big.rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, RampValues(3000), 8000);
  WriteBySndfile("deep.16sv", SF_FORMAT_SVX | SF_FORMAT_PCM_16, RampValues(3000), 8000);
  std::string streamed = WaveOf(RampValues(3000), 8000);
  for (size_t at : {size_t(4), streamed.find("data") + 4})
    streamed.replace(at, 4, LittleEndian32(0xFFFFFFFF));
  dir.WriteFile("ffmpeg.wav", streamed);
  Shell("sox -R -n -r 11025 -b 16 -c 2 -t wav - synth 0.1 whitenoise 2>/dev/null | cat > sox.wav");
  Shell("sox -R -n -r 22050 -b 8 -c 1 -t aiff - synth 0.1 whitenoise 2>/dev/null | cat > sox.aiff");
  ASSERT_EQ(BigEndian32(dir.ReadFile("sox.aiff"), 4), 0x7F000050u) << "sox left no placeholder";
  struct Case {
    const char* name;
    uint16_t speed;
    std::string bytes;  // empty: sox's decoding by the rule
  } cases[] = {{"big.rf64", 8000, RampBytes(3000)},
               {"deep.16sv", 8000, RampBytes(3000)},
               {"ffmpeg.wav", 8000, RampBytes(3000)},
               {"sox.wav", 11025, ""},
               {"sox.aiff", 22050, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(c.name);
    EXPECT_EQ(wv.ed.sample.Speed, c.speed);
    const std::string expected = c.bytes.empty() ? BytesByTheRule(dir / c.name) : c.bytes;
    EXPECT_EQ(wv.ed.sample.EditLen, int32_t(expected.size()));
    EXPECT_TRUE(Sample() == expected);
  }
}

// A voice file keeps the seed's reading of its bytes; its rate is new, and so
// is the longer header of a first block of type 9.
TEST_F(SoundFile, AVoiceFileKeepsItsBytesAndTakesTheRateOfItsFirstBlock) {
  Shell("sox -R -n -r 22050 -b 8 -e unsigned voice.voc synth 0.05 whitenoise");
  const std::string file = dir.ReadFile("voice.voc");
  ASSERT_EQ(file[26], 1) << "sox wrote no type-1 block";
  Load("voice.voc");
  EXPECT_EQ(Sample(), file.substr(32, file.size() - 33));
  const int divisor = 256 - uint8_t(file[30]);
  EXPECT_EQ(wv.ed.sample.Speed, (1000000 + divisor / 2) / divisor);
  EXPECT_EQ(wv.ed.sample.Speed, 22222);  // time constant 211

  // A type-9 block carries the rate itself.
  std::string newer = file.substr(0, 26) +
                      std::string("\x09\x0c\x00\x00\x44\xac\x00\x00\x08\x01\x00\x00\x00\x00\x00\x00", 16) +
                      "abc" + std::string(1, '\0');
  dir.WriteFile("newer.voc", newer);
  Load("newer.voc");
  EXPECT_EQ(wv.ed.sample.Speed, 44100);
  EXPECT_EQ(Sample(), "abc");
}

TEST_F(SoundFile, RatesAboveTheHighestAreHalvedAndResampled) {
  Shell("sox -R -n -r 96000 -b 16 -c 1 fast.wav synth 0.1 sine 1000 sine 3000 vol 0.4");
  Load("fast.wav");
  EXPECT_EQ(wv.ed.sample.Speed, 48000);
  const std::string expected = BytesByTheRule(dir / "fast.wav", "rate -h 48000");
  EXPECT_NEAR(wv.ed.sample.EditLen, int32_t(expected.size()), 1);
  EXPECT_LE(RmsDifference(Sample(), expected), 1.0);
}

TEST_F(SoundFile, AMergeIsBroughtToTheCurrentSpeed) {
  Shell("sox -R -n -r 11025 -b 16 first.wav synth 0.1 sine 440");
  Shell("sox -R -n -r 22050 -b 16 second.wav synth 0.2 sine 440");
  Load("first.wav");
  const int32_t first = wv.ed.sample.EditLen;
  ASSERT_EQ(first, 1103);
  wv.ed.sample.FileName = "second.wav";
  ASSERT_EQ(ReadSampleFile(wv.ed.files, SampleReading::Merge), 0);
  EXPECT_EQ(wv.ed.sample.Speed, 11025);
  EXPECT_NEAR(wv.ed.sample.EditLen - first, 4410 / 2, 1);
  // A raw merge stays byte for byte.
  dir.WriteFile("plain.raw", "\x01\x02\x03");
  const int32_t before = wv.ed.sample.EditLen;
  wv.ed.sample.FileName = "plain.raw";
  ASSERT_EQ(ReadSampleFile(wv.ed.files, SampleReading::Merge), 0);
  EXPECT_EQ(StoreBytes(before, 3), "\x01\x02\x03");
  EXPECT_EQ(wv.ed.sample.Speed, 11025);
}

TEST_F(SoundFile, DitherSpreadsALevelBetweenTwoBytesOverBoth) {
  // 64 / 256 of a step above silence: always 128 without dither.
  dir.WriteFile("level.wav", WaveOf(std::vector<int16_t>(20000, 64), 8000));
  Load("level.wav");
  EXPECT_EQ(Sample(), std::string(20000, char(128)));
  wv.ed.files.ditherWanted = true;
  Load("level.wav");
  double sum = 0;
  for (char b : Sample()) {
    ASSERT_GE(uint8_t(b), 127);
    ASSERT_LE(uint8_t(b), 129);
    sum += uint8_t(b);
  }
  EXPECT_NEAR(sum / 20000, 128.25, 0.02);
}

// 8-bit sound of one channel at its own rate is bytes already: dither
// leaves it alone. Averaged channels and deeper values fall between the
// steps, and are dithered.
TEST_F(SoundFile, DitherTouchesOnlyWhatTheConversionRounds) {
  struct Case {
    const char* name;
    const char* soxFormat;
    bool dithered;
  } cases[] = {
      {"u8.wav", "-b 8 -e unsigned -c 1", false},
      {"s8.aiff", "-b 8 -c 1", false},
      {"s8.flac", "-b 8 -c 1", false},
      {"s8.8svx", "-b 8 -c 1", false},
      {"stereo8.wav", "-b 8 -e unsigned -c 2", true},
      {"mulaw.wav", "-e mu-law -c 1", true},
      {"mono16.wav", "-b 16 -c 1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shell("sox -R -n -r 11025 " + std::string(c.soxFormat) + " " + c.name + " synth 0.2 whitenoise");
    wv.ed.files.ditherWanted = false;
    Load(c.name);
    const std::string plain = Sample();
    wv.ed.files.ditherWanted = true;
    Load(c.name);
    const std::string dithered = Sample();
    ASSERT_EQ(dithered.size(), plain.size());
    size_t moved = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
      const int difference = std::abs(uint8_t(dithered[i]) - uint8_t(plain[i]));
      ASSERT_LE(difference, 1) << "at " << i;
      moved += difference;
    }
    if (c.dithered)
      EXPECT_GT(moved, plain.size() / 10);
    else
      EXPECT_EQ(moved, 0u);
  }
}

TEST_F(SoundFile, WhatDoesNotFitIsCutAfterConversion) {
  dir.WriteFile("long.wav", WaveOf(std::vector<int16_t>(1000, 256), 8000));
  wv.ed.sample.EditLen = 0;
  wv.ed.sample.EditFree = 600;
  wv.ed.sample.FileName = "long.wav";
  ASSERT_TRUE(WithEvents("key SPACE\n", [&] { ReadSampleFile(wv.ed.files); }));
  EXPECT_EQ(MessageShown(kTooBig), kTooBig);
  EXPECT_EQ(wv.ed.sample.EditLen, 600);
  EXPECT_EQ(wv.ed.sample.EditFree, 0);
  EXPECT_EQ(Sample(), std::string(600, char(129)));
}

// Only a name ending in .mp3 is decoded as MP3: its frames can turn up in
// plain bytes.
TEST_F(SoundFile, MpegIsTakenOnlyUnderItsName) {
  Shell("sox -R -n -r 22050 tune.mp3 synth 0.1 sine 440");
  std::filesystem::copy_file("tune.mp3", "tune.raw");
  Load("tune.raw");
  EXPECT_EQ(Sample(), dir.ReadFile("tune.raw"));
  EXPECT_EQ(wv.ed.sample.Speed, 13000) << "a raw load keeps Speed";
  Load("tune.mp3");
  EXPECT_EQ(wv.ed.sample.Speed, 22050);
  // Decoded, with the coder's delay and padding of up to two frames.
  EXPECT_GE(wv.ed.sample.EditLen, 2205);
  EXPECT_LE(wv.ed.sample.EditLen, 2205 + 2 * 1152);
}

// Every file whose first bytes name a sound container but which cannot be
// decoded whole: refused, never loaded as raw bytes with its header as noise.
TEST_F(SoundFile, ContainersThatCannotBeDecodedWholeSayReadErrorAndChangeNothing) {
  Shell("sox -R -n -r 22050 -b 16 -c 2 good.wav synth 0.1 whitenoise");
  Shell("sox -R -n -r 22050 -b 16 good.flac synth 0.5 whitenoise");
  Shell("sox -R -n -r 8000 -b 8 good.8svx synth 0.1 whitenoise");
  Shell("sox -R -n -r 8000 -b 16 good.au synth 0.1 whitenoise");
  Shell("sox -R -n -r 22050 good.ogg synth 4 whitenoise");
  WriteBySndfile("good.rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, RampValues(3000), 8000);
  const std::string wave = dir.ReadFile("good.wav"), svx = dir.ReadFile("good.8svx");
  const size_t data = wave.find("data"), format = wave.find("fmt ") + 8, header = svx.find("VHDR") + 8;
  auto patched = [](std::string file, size_t at, const std::string& bytes) {
    return file.replace(at, bytes.size(), bytes);
  };
  std::string flac = dir.ReadFile("good.flac");
  for (size_t i = flac.size() / 3; i < flac.size(); i += 61) flac[i] = char(flac[i] ^ 0x5a);
  // Ogg pages begin with "OggS": the fifth is lost.
  const std::string ogg = dir.ReadFile("good.ogg");
  std::vector<size_t> pages;
  for (size_t at = ogg.find("OggS"); at != std::string::npos; at = ogg.find("OggS", at + 1))
    pages.push_back(at);
  ASSERT_GT(pages.size(), 6u);
  const std::string lostPage = ogg.substr(0, pages[4]) + ogg.substr(pages[5]);
  const std::string au = dir.ReadFile("good.au");
  std::string noise;
  for (int i = 0; i < 400; ++i) noise += char(i * 73 + i / 7);
  struct Case {
    const char* name;
    std::string contents;
  } cases[] = {
      {"truncated.wav", wave.substr(0, wave.size() / 2)},
      {"lying.wav", patched(wave, data + 4, LittleEndian32(uint32_t(2 * (wave.size() - data))))},
      {"ogg-in.wav", patched(wave, format, std::string("\x4f\x67", 2))},
      {"no-channels.wav", patched(wave, format + 2, std::string(2, '\0'))},
      {"truncated.rf64", dir.ReadFile("good.rf64").substr(0, 3000)},
      {"corrupt.flac", flac},
      {"cut.flac", dir.ReadFile("good.flac").substr(0, 3000)},
      {"truncated.8svx", svx.substr(0, 500)},
      {"fibonacci.8svx", patched(svx, header + 15, "\x01")},
      {"past-the-end.au", patched(au, 4, BigEndianBytes(uint32_t(au.size() + 100)))},
      {"lost-page.ogg", lostPage},
      {"noise.wav", "RIFF" + LittleEndian32(404) + "WAVE" + noise},
      {"noise.rf64", "RF64" + noise},
      {"noise.aiff", "FORM" + noise.substr(0, 4) + "AIFF" + noise},
      {"noise.aifc", "FORM" + noise.substr(0, 4) + "AIFC" + noise},
      {"noise.8svx", "FORM" + noise.substr(0, 4) + "8SVX" + noise},
      {"noise.au", ".snd" + noise},
      {"noise.flac", "fLaC" + noise},
      {"noise.ogg", "OggS" + noise},
  };
  dir.WriteFile("before.raw", "\x10\x20\x30\x40\x50");
  Load("before.raw");
  wv.ed.sample.Speed = 9999;
  wv.ed.view.ViewBegin = 1, wv.ed.view.ViewEnd = 3;
  // Past the end lies what an earlier sample left (as after `}`): a read
  // that fails half way gives it back.
  constexpr int32_t kBeyond = 100000;
  const std::string left = RampBytes(kBeyond);
  CopyIntoStore(wv.ed.sample, 5, kBeyond, reinterpret_cast<const uint8_t*>(left.data()));
  for (const Case& c : cases) {
    dir.WriteFile(c.name, c.contents);
    for (SampleReading reading : {SampleReading::Load, SampleReading::Merge}) {
      SCOPED_TRACE(c.name);
      const int32_t freeBefore = wv.ed.sample.EditFree;
      wv.ed.sample.FileName = c.name;
      int16_t result = 0;
      ASSERT_TRUE(WithEvents("key SPACE\n", [&] { result = ReadSampleFile(wv.ed.files, reading); }));
      EXPECT_EQ(result, -1);
      EXPECT_EQ(MessageShown(kReadError), kReadError);
      EXPECT_EQ(Sample(), "\x10\x20\x30\x40\x50");
      EXPECT_EQ(wv.ed.sample.EditFree, freeBefore);
      EXPECT_EQ(wv.ed.sample.Speed, 9999);
      EXPECT_EQ(wv.ed.view.ViewBegin, 1);
      EXPECT_EQ(wv.ed.view.ViewEnd, 3);
      EXPECT_TRUE(StoreBytes(5, kBeyond) == left) << "nothing written past the end";
    }
  }
}

TEST_F(SoundFile, EverySaveFormatIsReadBackBySoxAndByTheEditor) {
  struct Case {
    const char* name;
    const char* encoding;  // as soxi names it; nullptr: headerless
  } cases[] = {
      {"s.wav", "Unsigned Integer PCM"},
      {"s.WAV", "Unsigned Integer PCM"},
      {"s.aif", "Signed Integer PCM"},
      {"s.aiff", "Signed Integer PCM"},
      {"s.8svx", "Signed Integer PCM"},
      {"s.iff", "Signed Integer PCM"},
      {"s.svx", "Signed Integer PCM"},
      {"s.voc", "Unsigned Integer PCM"},
      {"s.flac", "FLAC"},
      {"s.raw", nullptr},
      {"s.wave", nullptr},
  };
  // An odd length: chunks are padded to even lengths, the sound is not.
  std::string bytes;
  for (int i = 0; i < 3001; ++i) bytes += char(i * 37 + i / 256);
  dir.WriteFile("in.raw", bytes);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load("in.raw");
    // 20000 Hz: time constant 206, which a voice file gives back exactly.
    wv.ed.sample.Speed = 20000;
    wv.ed.sample.FileName = c.name;
    ASSERT_EQ(WriteSampleFile(wv.ed.files), 0);
    if (c.encoding) {
      const std::string name = c.name;
      EXPECT_EQ(Shell("soxi -r " + name), "20000\n");
      EXPECT_EQ(Shell("soxi -e " + name), std::string(c.encoding) + "\n");
      EXPECT_EQ(Shell("soxi -b " + name), "8\n");
      // sox counts a voice file's samples only by reading them: 0 here.
      EXPECT_EQ(Shell("soxi -s " + name), FormatForName(name) == SoundFormat::Voice ? "0\n" : "3001\n");
      EXPECT_TRUE(Shell("sox " + name + " -t u8 -") == bytes) << "sox reads other bytes";
    } else {
      EXPECT_TRUE(dir.ReadFile(c.name) == bytes);
    }
    wv.ed.sample.Speed = 13000;
    Load(c.name);
    EXPECT_TRUE(Sample() == bytes);
    EXPECT_EQ(wv.ed.sample.Speed, c.encoding ? 20000 : 13000);
  }
}

// Whole IFF forms that strict readers take: an odd BODY is followed by its
// pad byte, counted in FORM but not in BODY, and the volume is Unity.
TEST_F(SoundFile, AnOddLengthSvxFileIsPaddedAndAtFullVolume) {
  std::string bytes;
  for (int i = 0; i < 3001; ++i) bytes += char(i * 37 + i / 256);
  dir.WriteFile("in.raw", bytes);
  Load("in.raw");
  wv.ed.sample.FileName = "odd.8svx";
  ASSERT_EQ(WriteSampleFile(wv.ed.files), 0);
  const std::string file = dir.ReadFile("odd.8svx");
  EXPECT_EQ(BigEndian32(file, 4), file.size() - 8);
  EXPECT_EQ(file.size() % 2, 0u);
  const size_t body = file.find("BODY"), header = file.find("VHDR") + 8;
  EXPECT_EQ(BigEndian32(file, body + 4), 3001u);
  EXPECT_EQ(body + 8 + 3001 + 1, file.size()) << "the pad byte ends the file";
  EXPECT_EQ(BigEndian32(file, header + 16), 0x00010000u) << "volume";
  EXPECT_TRUE(Shell("sox odd.8svx -t u8 -") == bytes);
  // The pad byte is no sample.
  Load("odd.8svx");
  EXPECT_TRUE(Sample() == bytes);
}

// A time constant that fits its byte says the rate as before; below 3892 Hz
// it would wrap, and a type-9 block of version 1.20 carries the rate itself.
TEST_F(SoundFile, VoiceFilesSayLowSpeedsExactly) {
  const std::string bytes = "\x10\x80\xf0\x33\x44";
  dir.WriteFile("in.raw", bytes);
  struct Case {
    uint16_t speed;
    uint8_t block;
    uint16_t version;
  } cases[] = {{500, 9, 0x0114}, {3000, 9, 0x0114}, {3891, 9, 0x0114}, {3892, 1, 0x010A}, {20000, 1, 0x010A}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    Load("in.raw");
    wv.ed.sample.Speed = c.speed;
    wv.ed.sample.FileName = "s.voc";
    ASSERT_EQ(WriteSampleFile(wv.ed.files), 0);
    const std::string file = dir.ReadFile("s.voc");
    const uint16_t version = uint16_t(uint8_t(file[22]) | uint8_t(file[23]) << 8);
    EXPECT_EQ(version, c.version);
    EXPECT_EQ(uint8_t(file[24]) | uint8_t(file[25]) << 8, uint16_t(~version + 0x1234));
    const int timeConstant = 256 - 1000000 / c.speed;
    // Type 9: rate, 8 bits, 1 channel, codec 0 (unsigned PCM), 4 reserved
    // bytes; type 1: time constant, no packing.
    const std::string fields = c.block == 9 ? LittleEndian32(c.speed) + std::string("\x08\x01\0\0\0\0\0\0", 8)
                                            : std::string{char(timeConstant), 0};
    const std::string block = LittleEndian32(uint32_t(fields.size() + bytes.size())).substr(0, 3) + fields;
    EXPECT_EQ(file.substr(26), char(c.block) + block + bytes + '\0');
    // sox takes a time constant of 0 (3906 Hz) for a rate of zero.
    if (timeConstant != 0) {
      EXPECT_EQ(Shell("sox s.voc -t u8 -"), bytes);
    }
    if (c.block == 9) {
      EXPECT_EQ(Shell("soxi -r s.voc"), std::to_string(c.speed) + "\n");
    }
    // Read back as it was written: the header, however long, and the
    // terminator left out.
    Load("s.voc");
    EXPECT_EQ(Sample(), bytes);
    EXPECT_EQ(wv.ed.sample.Speed,
              c.block == 9 ? c.speed : (1000000 + (256 - timeConstant) / 2) / (256 - timeConstant));
  }
}

// Every format's file holds its header when there is no sound.
TEST_F(SoundFile, AnEmptySampleIsSavedAsAValidEmptyFileInEveryFormat) {
  dir.WriteFile("empty.raw", "");
  struct Case {
    const char* name;
    bool soxReads;  // sox refuses every empty AIFF, its own among them
  } cases[] = {{"e.wav", true}, {"e.aiff", false}, {"e.8svx", true},
               {"e.voc", true}, {"e.flac", true},  {"e.raw", false}};
  for (const auto& [name, soxReads] : cases) {
    SCOPED_TRACE(name);
    Load("empty.raw");
    wv.ed.sample.Speed = 20000;
    wv.ed.sample.FileName = name;
    int16_t result = 0;
    ASSERT_TRUE(WithEvents("", [&] { result = WriteSampleFile(wv.ed.files); })) << "waited for a key";
    ASSERT_EQ(result, 0);
    const bool headerless = FormatForName(name) == SoundFormat::Headerless;
    if (headerless) {
      EXPECT_EQ(dir.ReadFile(name), "");
    }
    if (soxReads) {
      EXPECT_EQ(Shell(std::string("soxi -r ") + name), "20000\n");
      EXPECT_EQ(Shell(std::string("sox ") + name + " -t u8 -"), "");
    }
    wv.ed.sample.Speed = 13000;
    Load(name);
    EXPECT_EQ(wv.ed.sample.EditLen, 0);
    EXPECT_EQ(wv.ed.sample.Speed, headerless ? 13000 : 20000);
  }
}

TEST_F(SoundFile, SaveBlockWritesTheAreaInTheNamedFormat) {
  std::string bytes;
  for (int i = 0; i < 500; ++i) bytes += char(i);
  dir.WriteFile("in.raw", bytes);
  Load("in.raw");
  wv.ed.sample.Speed = 16000;
  wv.ed.sample.AreaBegin = 100, wv.ed.sample.AreaEnd = 350;
  wv.ed.sample.FileName = "block.aiff";
  ASSERT_EQ(WriteBlockFile(wv.ed.files), 0);
  EXPECT_EQ(Shell("soxi -r block.aiff"), "16000\n");
  EXPECT_EQ(Shell("sox block.aiff -t u8 -"), bytes.substr(100, 250));
}

// Every format goes through the same safe replacement as headerless bytes.
TEST_F(SoundFile, AFailedSaveInAnyFormatLeavesTheOldFileWhole) {
  dir.WriteFile("in.raw", std::string(5000, '\x40'));
  Load("in.raw");
  for (const char* name : {"old.wav", "old.flac", "old.raw"}) {
    SCOPED_TRACE(name);
    dir.WriteFile(name, "keep me");
    wv.machine.dos.diskRoom = 100;
    wv.ed.sample.FileName = name;
    int16_t result = 0;
    ASSERT_TRUE(WithEvents("key SPACE\n", [&] { result = WriteSampleFile(wv.ed.files); }));
    wv.machine.dos.diskRoom = -1;
    EXPECT_EQ(result, -1);
    EXPECT_EQ(dir.ReadFile(name), "keep me");
  }
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"in.raw", "old.flac", "old.raw", "old.wav"}));
}

TEST_F(SoundFile, TheRecoveryWaveIsTheWholeSampleAtTheGivenRate) {
  dir.WriteFile("in.raw", std::string("\x00\x80\xff\x7f", 4));
  Load("in.raw");
  ASSERT_EQ(WriteWaveFile(wv.ed.files, (dir / "rescued.wav").string(), 11025), 0);
  EXPECT_EQ(Shell("soxi -r rescued.wav"), "11025\n");
  EXPECT_EQ(Shell("sox rescued.wav -t u8 -"), std::string("\x00\x80\xff\x7f", 4));
}

}  // namespace
}  // namespace wv

namespace wv {
namespace {

using testing::HeadlessEditor;
using testing::ScratchDirectory;

// On this system a file's full name begins with "/" like a switch.
TEST(CommandLine, AbsolutePathsAreFilesAndSwitchesStaySwitches) {
  ScratchDirectory dir;
  dir.WriteFile("drum.wav", WaveOf(std::vector<int16_t>(100, 0), 22050));
  const std::string drum = (dir / "drum.wav").string();
  struct Case {
    std::vector<std::string> args;
    const char* fileName;
    int32_t editLen;
    int16_t outputDevice;
    int16_t videoMode;
  } cases[] = {
      {{drum}, drum.c_str(), 100, 1, kEgaMode},
      // A second "/" makes a path even where nothing is found: no /S, no /M.
      {{"/Sounds/Missing.wav"}, "notfound", 0, 1, kEgaMode},
      {{"/Music/Missing.wav", "/S"}, "notfound", 0, 3, kEgaMode},
      {{"/M", drum}, drum.c_str(), 100, 1, kMonochromeMode},
      {{"/nothing-here"}, "noname", 0, 1, kEgaMode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    HeadlessEditor wv(c.args);
    // The read error of a missing file waits for a key.
    wv.Script("key SPACE\n");
    ASSERT_FALSE(wv.Start());
    EXPECT_EQ(wv.ed.sample.FileName, c.fileName);
    EXPECT_EQ(wv.ed.sample.EditLen, c.editLen);
    EXPECT_EQ(wv.ed.play.OutputDevice, c.outputDevice);
    EXPECT_EQ(wv.machine.video.Mode(), c.videoMode);
  }
  HeadlessEditor usage(std::vector<std::string>{drum, "/?"});
  EXPECT_EQ(usage.Start(), 0);
}

TEST(CommandLine, FilesAfterTheFirstAreJoinedAtItsRateAndDitherIsAnOption) {
  ScratchDirectory dir;
  dir.WriteFile("a.wav", WaveOf(std::vector<int16_t>(1000, 0), 11025));
  dir.WriteFile("b.wav", WaveOf(std::vector<int16_t>(1000, 0), 22050));
  HeadlessEditor wv(std::vector<std::string>{(dir / "a.wav").string(), (dir / "b.wav").string()});
  ASSERT_FALSE(wv.Start());
  EXPECT_EQ(wv.ed.sample.Speed, 11025);
  EXPECT_NEAR(wv.ed.sample.EditLen, 1500, 1);
  EXPECT_FALSE(wv.ed.files.ditherWanted);
  HeadlessEditor dithered(std::vector<std::string>{"--dither"});
  ASSERT_FALSE(dithered.Start());
  EXPECT_TRUE(dithered.ed.files.ditherWanted);
  EXPECT_EQ(dithered.ed.sample.FileName, "noname");
}

}  // namespace
}  // namespace wv

namespace wv {
namespace {

class Resample : public SoundFile {
 protected:
  // S with the typed rate; false when the command waited for more.
  bool ResampleTo(const std::string& typed, const std::string& more = "") {
    return WithEvents("text " + typed + "\nkey ENTER\n" + more, [&] { DispatchCommand(wv.ed, 'S'); });
  }
};

// Both steps measured against sox's own `rate` at the same (high) quality.
TEST_F(Resample, UpAndBackDownAgreesWithSoxWithinOneStep) {
  Shell("sox -R -n -r 11025 -b 8 -e unsigned tone.wav synth 0.5 sine 440 sine 1500 remix 1,2 vol 0.45");
  Load("tone.wav");
  ASSERT_TRUE(ResampleTo("22050"));
  EXPECT_EQ(wv.ed.sample.Speed, 22050);
  const std::string up = BytesByTheRule(dir / "tone.wav", "rate -h 22050");
  EXPECT_NEAR(wv.ed.sample.EditLen, int32_t(up.size()), 1);
  const double upRms = RmsDifference(Sample(), up);
  EXPECT_LE(upRms, 1.0);
  ASSERT_TRUE(ResampleTo("11025"));
  EXPECT_EQ(wv.ed.sample.Speed, 11025);
  const std::string back = BytesByTheRule(dir / "tone.wav", "rate -h 22050 rate -h 11025");
  EXPECT_NEAR(wv.ed.sample.EditLen, int32_t(back.size()), 1);
  const double backRms = RmsDifference(Sample(), back);
  EXPECT_LE(backRms, 1.0);
  RecordProperty("rms_up_lsb", std::to_string(upRms));
  RecordProperty("rms_back_lsb", std::to_string(backRms));
}

TEST_F(Resample, MarksViewAndPointerScaleWithTheSample) {
  dir.WriteFile("in.raw", std::string(10000, '\x90'));
  Load("in.raw");
  wv.ed.sample.Speed = 10000;
  wv.ed.sample.AreaBegin = 1001, wv.ed.sample.AreaEnd = 3000;
  wv.ed.view.ViewBegin = 500, wv.ed.view.ViewEnd = 9999;
  wv.ed.view.Pos = 7777;
  const int32_t freeBefore = wv.ed.sample.EditFree;
  ASSERT_TRUE(ResampleTo("15000"));
  EXPECT_EQ(wv.ed.sample.Speed, 15000);
  EXPECT_EQ(wv.ed.sample.EditLen, 15000);
  EXPECT_EQ(wv.ed.sample.EditFree, freeBefore - 5000);
  EXPECT_EQ(wv.ed.sample.AreaBegin, 1502);  // 1501.5 rounded
  EXPECT_EQ(wv.ed.sample.AreaEnd, 4500);
  EXPECT_EQ(wv.ed.view.Pos, 11666);  // 11665.5 rounded
  // The view scales (14998.5 rounded), then the redraw fits it to its zoom.
  const int32_t viewBegin = wv.ed.view.ViewBegin, viewEnd = wv.ed.view.ViewEnd;
  wv.ed.view.ViewBegin = 750, wv.ed.view.ViewEnd = 14999;
  RefreshScreen(wv.ed.ui, kRefreshWaveform);
  EXPECT_EQ(viewBegin, wv.ed.view.ViewBegin);
  EXPECT_EQ(viewEnd, wv.ed.view.ViewEnd);
  EXPECT_EQ(StoreBytes(2000, 10000), std::string(10000, '\x90')) << "a level stays the level";
  ASSERT_TRUE(ResampleTo("5000"));
  EXPECT_EQ(wv.ed.sample.EditLen, 5000);
  EXPECT_EQ(StoreBytes(5000, 10000), std::string(10000, char(128))) << "the rest is silence again";
}

TEST_F(Resample, RefusedRatesAndTooLongResultsChangeNothing) {
  std::string bytes;
  for (int i = 0; i < 4000; ++i) bytes += char(128 + 60 * std::sin(i * 0.05));
  dir.WriteFile("in.raw", bytes);
  struct Case {
    const char* typed;  // nullptr: ESC
    int32_t editFree;
    const char* message;
  } cases[] = {
      {nullptr, -1, nullptr},
      {"999", -1, nullptr},
      {"60001", -1, nullptr},
      {"0", -1, nullptr},
      {"8000", -1, nullptr},  // the rate it has
      {"16000", 3999, "No room for the sample at that rate! Press a key..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed ? c.typed : "ESC");
    Load("in.raw");
    wv.ed.sample.Speed = 8000;
    wv.ed.sample.AreaBegin = 10, wv.ed.sample.AreaEnd = 20;
    if (c.editFree >= 0) wv.ed.sample.EditFree = c.editFree;
    const int32_t freeBefore = wv.ed.sample.EditFree;
    const std::string events = c.typed ? "text " + std::string(c.typed) + "\nkey ENTER\n" : "key ESC\n";
    // A refusal with a message waits there for its key.
    const bool ran = WithEvents(events, [&] { DispatchCommand(wv.ed, 'S'); });
    EXPECT_EQ(ran, c.message == nullptr);
    if (c.message) {
      EXPECT_EQ(MessageShown(c.message), c.message);
    }
    EXPECT_EQ(wv.ed.sample.EditLen, 4000);
    EXPECT_EQ(wv.ed.sample.EditFree, freeBefore);
    EXPECT_EQ(wv.ed.sample.Speed, 8000);
    EXPECT_EQ(wv.ed.sample.AreaBegin, 10);
    EXPECT_EQ(wv.ed.sample.AreaEnd, 20);
    EXPECT_TRUE(Sample() == bytes);
  }
}

}  // namespace
}  // namespace wv
