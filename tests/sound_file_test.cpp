// Sound files of today's formats: made and read back by sox, so the bytes the
// editor loads and the files it saves are checked against another program.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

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

// A 16-bit mono WAV of the given values, written by hand.
std::string WaveOf(const std::vector<int16_t>& values, uint32_t rate) {
  auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  std::string data;
  for (int16_t v : values) data += u16(uint16_t(v));
  const std::string format =
      "fmt " + u32(16) + u16(1) + u16(1) + u32(rate) + u32(rate * 2) + u16(2) + u16(16);
  return "RIFF" + u32(uint32_t(4 + format.size() + 8 + data.size())) + "WAVE" + format + "data" +
         u32(uint32_t(data.size())) + data;
}

class SoundFile : public InScratchDirectory {
 protected:
  void SetUp() override { Start(); }
  std::string MessageShown(const std::string& text) {
    return wv.TextAt(40 - int(text.size()) / 2, 14, int(text.size()), TextNormal);
  }
  // Loads name into the emptied sample, as `l` does after its selector.
  void Load(const std::string& name, const std::string& events = "") {
    wv.ed.EditLen = 0;
    wv.ed.EditFree = wv.ed.StoreCapacity;
    wv.ed.FileName = name;
    int16_t result = -2;
    ASSERT_TRUE(WithEvents(events, [&] { result = ReadSampleFile(wv.ed); })) << "waited for a key";
    EXPECT_EQ(result, 0);
  }
  std::string Sample() { return StoreBytes(0, wv.ed.EditLen); }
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
    EXPECT_EQ(wv.ed.Speed, c.speed);
    const std::string expected = BytesByTheRule(dir / c.name);
    ASSERT_EQ(wv.ed.EditLen, int32_t(expected.size()));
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

// A voice file keeps the seed's reading; only its rate is new.
TEST_F(SoundFile, AVoiceFileKeepsItsBytesAndTakesTheRateOfItsFirstBlock) {
  Shell("sox -R -n -r 22050 -b 8 -e unsigned voice.voc synth 0.05 whitenoise");
  const std::string file = dir.ReadFile("voice.voc");
  ASSERT_EQ(file[26], 1) << "sox wrote no type-1 block";
  Load("voice.voc");
  EXPECT_EQ(Sample(), file.substr(32, file.size() - 33));
  const int divisor = 256 - uint8_t(file[30]);
  EXPECT_EQ(wv.ed.Speed, (1000000 + divisor / 2) / divisor);
  EXPECT_EQ(wv.ed.Speed, 22222);  // time constant 211

  // A type-9 block carries the rate itself.
  std::string newer = file.substr(0, 26) +
                      std::string("\x09\x0c\x00\x00\x44\xac\x00\x00\x08\x01\x00\x00\x00\x00\x00\x00", 16) +
                      "abc" + "\x00";
  dir.WriteFile("newer.voc", newer);
  Load("newer.voc");
  EXPECT_EQ(wv.ed.Speed, 44100);
  EXPECT_EQ(Sample(), newer.substr(32, newer.size() - 33));
}

TEST_F(SoundFile, RatesAboveTheHighestAreHalvedAndResampled) {
  Shell("sox -R -n -r 96000 -b 16 -c 1 fast.wav synth 0.1 sine 1000 sine 3000 vol 0.4");
  Load("fast.wav");
  EXPECT_EQ(wv.ed.Speed, 48000);
  const std::string expected = BytesByTheRule(dir / "fast.wav", "rate -h 48000");
  EXPECT_NEAR(wv.ed.EditLen, int32_t(expected.size()), 1);
  EXPECT_LE(RmsDifference(Sample(), expected), 1.0);
}

TEST_F(SoundFile, AMergeIsBroughtToTheCurrentSpeed) {
  Shell("sox -R -n -r 11025 -b 16 first.wav synth 0.1 sine 440");
  Shell("sox -R -n -r 22050 -b 16 second.wav synth 0.2 sine 440");
  Load("first.wav");
  const int32_t first = wv.ed.EditLen;
  ASSERT_EQ(first, 1103);
  wv.ed.FileName = "second.wav";
  ASSERT_EQ(ReadSampleFile(wv.ed, SampleReading::Merge), 0);
  EXPECT_EQ(wv.ed.Speed, 11025);
  EXPECT_NEAR(wv.ed.EditLen - first, 4410 / 2, 1);
  // A raw merge stays byte for byte.
  dir.WriteFile("plain.raw", "\x01\x02\x03");
  const int32_t before = wv.ed.EditLen;
  wv.ed.FileName = "plain.raw";
  ASSERT_EQ(ReadSampleFile(wv.ed, SampleReading::Merge), 0);
  EXPECT_EQ(StoreBytes(before, 3), "\x01\x02\x03");
  EXPECT_EQ(wv.ed.Speed, 11025);
}

TEST_F(SoundFile, DitherSpreadsALevelBetweenTwoBytesOverBoth) {
  // 64 / 256 of a step above silence: always 128 without dither.
  dir.WriteFile("level.wav", WaveOf(std::vector<int16_t>(20000, 64), 8000));
  Load("level.wav");
  EXPECT_EQ(Sample(), std::string(20000, char(128)));
  wv.ed.ditherWanted = true;
  Load("level.wav");
  double sum = 0;
  for (char b : Sample()) {
    ASSERT_GE(uint8_t(b), 127);
    ASSERT_LE(uint8_t(b), 129);
    sum += uint8_t(b);
  }
  EXPECT_NEAR(sum / 20000, 128.25, 0.02);
}

TEST_F(SoundFile, WhatDoesNotFitIsCutAfterConversion) {
  dir.WriteFile("long.wav", WaveOf(std::vector<int16_t>(1000, 256), 8000));
  wv.ed.EditLen = 0;
  wv.ed.EditFree = 600;
  wv.ed.FileName = "long.wav";
  ASSERT_TRUE(WithEvents("key SPACE\n", [&] { ReadSampleFile(wv.ed); }));
  EXPECT_EQ(MessageShown(kTooBig), kTooBig);
  EXPECT_EQ(wv.ed.EditLen, 600);
  EXPECT_EQ(wv.ed.EditFree, 0);
  EXPECT_EQ(Sample(), std::string(600, char(129)));
}

// Only a name ending in .mp3 is decoded as MP3: its frames can turn up in
// plain bytes.
TEST_F(SoundFile, MpegIsTakenOnlyUnderItsName) {
  Shell("sox -R -n -r 22050 tune.mp3 synth 0.1 sine 440");
  std::filesystem::copy_file("tune.mp3", "tune.raw");
  Load("tune.raw");
  EXPECT_EQ(Sample(), dir.ReadFile("tune.raw"));
  EXPECT_EQ(wv.ed.Speed, 13000) << "a raw load keeps Speed";
  Load("tune.mp3");
  EXPECT_EQ(wv.ed.Speed, 22050);
  // Decoded, with the coder's delay and padding of up to two frames.
  EXPECT_GE(wv.ed.EditLen, 2205);
  EXPECT_LE(wv.ed.EditLen, 2205 + 2 * 1152);
}

TEST_F(SoundFile, DamagedFilesSayReadErrorAndChangeNothing) {
  Shell("sox -R -n -r 22050 -b 16 -c 2 good.wav synth 0.1 whitenoise");
  Shell("sox -R -n -r 22050 -b 16 good.flac synth 0.5 whitenoise");
  const std::string wave = dir.ReadFile("good.wav");
  dir.WriteFile("truncated.wav", wave.substr(0, wave.size() / 2));
  std::string lying = wave;
  const size_t data = lying.find("data");
  lying.replace(data + 4, 4, std::string("\xf0\xff\xff\x7f", 4));
  dir.WriteFile("lying.wav", lying);
  std::string flac = dir.ReadFile("good.flac");
  for (size_t i = flac.size() / 3; i < flac.size(); i += 61) flac[i] = char(flac[i] ^ 0x5a);
  dir.WriteFile("corrupt.flac", flac);
  dir.WriteFile("cut.flac", dir.ReadFile("good.flac").substr(0, 3000));
  Shell("sox -R -n -r 8000 -b 8 good.8svx synth 0.1 whitenoise");
  dir.WriteFile("truncated.8svx", dir.ReadFile("good.8svx").substr(0, 500));

  dir.WriteFile("before.raw", "\x10\x20\x30\x40\x50");
  Load("before.raw");
  wv.ed.Speed = 9999;
  wv.ed.ViewBegin = 1, wv.ed.ViewEnd = 3;
  for (const char* name : {"truncated.wav", "lying.wav", "corrupt.flac", "cut.flac", "truncated.8svx"}) {
    for (SampleReading reading : {SampleReading::Load, SampleReading::Merge}) {
      SCOPED_TRACE(name);
      const int32_t freeBefore = wv.ed.EditFree;
      wv.ed.FileName = name;
      int16_t result = 0;
      ASSERT_TRUE(WithEvents("key SPACE\n", [&] { result = ReadSampleFile(wv.ed, reading); }));
      EXPECT_EQ(result, -1);
      EXPECT_EQ(MessageShown(kReadError), kReadError);
      EXPECT_EQ(Sample(), "\x10\x20\x30\x40\x50");
      EXPECT_EQ(wv.ed.EditFree, freeBefore);
      EXPECT_EQ(wv.ed.Speed, 9999);
      EXPECT_EQ(wv.ed.ViewBegin, 1);
      EXPECT_EQ(wv.ed.ViewEnd, 3);
      EXPECT_EQ(StoreBytes(5, 100000), std::string(100000, char(128))) << "nothing written past the end";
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
    wv.ed.Speed = 20000;
    wv.ed.FileName = c.name;
    ASSERT_EQ(WriteSampleFile(wv.ed), 0);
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
    wv.ed.Speed = 13000;
    Load(c.name);
    EXPECT_TRUE(Sample() == bytes);
    EXPECT_EQ(wv.ed.Speed, c.encoding ? 20000 : 13000);
  }
}

TEST_F(SoundFile, SaveBlockWritesTheAreaInTheNamedFormat) {
  std::string bytes;
  for (int i = 0; i < 500; ++i) bytes += char(i);
  dir.WriteFile("in.raw", bytes);
  Load("in.raw");
  wv.ed.Speed = 16000;
  wv.ed.AreaBegin = 100, wv.ed.AreaEnd = 350;
  wv.ed.FileName = "block.aiff";
  ASSERT_EQ(WriteBlockFile(wv.ed), 0);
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
    wv.ed.FileName = name;
    int16_t result = 0;
    ASSERT_TRUE(WithEvents("key SPACE\n", [&] { result = WriteSampleFile(wv.ed); }));
    wv.machine.dos.diskRoom = -1;
    EXPECT_EQ(result, -1);
    EXPECT_EQ(dir.ReadFile(name), "keep me");
  }
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"in.raw", "old.flac", "old.raw", "old.wav"}));
}

TEST_F(SoundFile, TheRecoveryWaveIsTheWholeSampleAtTheGivenRate) {
  dir.WriteFile("in.raw", std::string("\x00\x80\xff\x7f", 4));
  Load("in.raw");
  ASSERT_EQ(WriteWaveFile(wv.ed, (dir / "rescued.wav").string(), 11025), 0);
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
    EXPECT_EQ(wv.ed.FileName, c.fileName);
    EXPECT_EQ(wv.ed.EditLen, c.editLen);
    EXPECT_EQ(wv.ed.OutputDevice, c.outputDevice);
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
  EXPECT_EQ(wv.ed.Speed, 11025);
  EXPECT_NEAR(wv.ed.EditLen, 1500, 1);
  EXPECT_FALSE(wv.ed.ditherWanted);
  HeadlessEditor dithered(std::vector<std::string>{"--dither"});
  ASSERT_FALSE(dithered.Start());
  EXPECT_TRUE(dithered.ed.ditherWanted);
  EXPECT_EQ(dithered.ed.FileName, "noname");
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
  EXPECT_EQ(wv.ed.Speed, 22050);
  const std::string up = BytesByTheRule(dir / "tone.wav", "rate -h 22050");
  EXPECT_NEAR(wv.ed.EditLen, int32_t(up.size()), 1);
  const double upRms = RmsDifference(Sample(), up);
  EXPECT_LE(upRms, 1.0);
  ASSERT_TRUE(ResampleTo("11025"));
  EXPECT_EQ(wv.ed.Speed, 11025);
  const std::string back = BytesByTheRule(dir / "tone.wav", "rate -h 22050 rate -h 11025");
  EXPECT_NEAR(wv.ed.EditLen, int32_t(back.size()), 1);
  const double backRms = RmsDifference(Sample(), back);
  EXPECT_LE(backRms, 1.0);
  RecordProperty("rms_up_lsb", std::to_string(upRms));
  RecordProperty("rms_back_lsb", std::to_string(backRms));
}

TEST_F(Resample, MarksViewAndPointerScaleWithTheSample) {
  dir.WriteFile("in.raw", std::string(10000, '\x90'));
  Load("in.raw");
  wv.ed.Speed = 10000;
  wv.ed.AreaBegin = 1001, wv.ed.AreaEnd = 3000;
  wv.ed.ViewBegin = 500, wv.ed.ViewEnd = 9999;
  wv.ed.Pos = 7777;
  const int32_t freeBefore = wv.ed.EditFree;
  ASSERT_TRUE(ResampleTo("15000"));
  EXPECT_EQ(wv.ed.Speed, 15000);
  EXPECT_EQ(wv.ed.EditLen, 15000);
  EXPECT_EQ(wv.ed.EditFree, freeBefore - 5000);
  EXPECT_EQ(wv.ed.AreaBegin, 1502);  // 1501.5 rounded
  EXPECT_EQ(wv.ed.AreaEnd, 4500);
  EXPECT_EQ(wv.ed.Pos, 11666);  // 11665.5 rounded
  // The view scales (14998.5 rounded), then the redraw fits it to its zoom.
  const int32_t viewBegin = wv.ed.ViewBegin, viewEnd = wv.ed.ViewEnd;
  wv.ed.ViewBegin = 750, wv.ed.ViewEnd = 14999;
  RefreshScreen(wv.ed, kRefreshWaveform);
  EXPECT_EQ(viewBegin, wv.ed.ViewBegin);
  EXPECT_EQ(viewEnd, wv.ed.ViewEnd);
  EXPECT_EQ(StoreBytes(2000, 10000), std::string(10000, '\x90')) << "a level stays the level";
  ASSERT_TRUE(ResampleTo("5000"));
  EXPECT_EQ(wv.ed.EditLen, 5000);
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
    wv.ed.Speed = 8000;
    wv.ed.AreaBegin = 10, wv.ed.AreaEnd = 20;
    if (c.editFree >= 0) wv.ed.EditFree = c.editFree;
    const int32_t freeBefore = wv.ed.EditFree;
    const std::string events = c.typed ? "text " + std::string(c.typed) + "\nkey ENTER\n" : "key ESC\n";
    // A refusal with a message waits there for its key.
    const bool ran = WithEvents(events, [&] { DispatchCommand(wv.ed, 'S'); });
    EXPECT_EQ(ran, c.message == nullptr);
    if (c.message) {
      EXPECT_EQ(MessageShown(c.message), c.message);
    }
    EXPECT_EQ(wv.ed.EditLen, 4000);
    EXPECT_EQ(wv.ed.EditFree, freeBefore);
    EXPECT_EQ(wv.ed.Speed, 8000);
    EXPECT_EQ(wv.ed.AreaBegin, 10);
    EXPECT_EQ(wv.ed.AreaEnd, 20);
    EXPECT_TRUE(Sample() == bytes);
  }
}

}  // namespace
}  // namespace wv
