#include "files/sound_file.h"

#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <vector>

#include "document/page_runs.h"
#include "files/file_parts.h"
#include "files/rate_converter.h"
#include "files/sndfile_handle.h"
#include "files/sound_headers.h"

namespace wv {

namespace {

constexpr sf_count_t kFramesPerStep = 16384;
// A step's values take no more than this (16384 stereo frames of doubles),
// however many channels a frame has.
constexpr size_t kBytesPerStep = size_t(kFramesPerStep) * 2 * sizeof(double);
// AIFF's SSND chunk begins with an offset and a block size before the sound.
constexpr uint32_t kSoundChunkPrefix = 8;
// An RF64 file's data chunk gives this size; its ds64 chunk holds the real one.
constexpr uint32_t kSizeInDs64 = 0xFFFFFFFF;

bool EndsWith(const std::string& name, const char* ending) {
  const size_t n = std::strlen(ending);
  if (name.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(uint8_t(name[name.size() - n + i])) != ending[i]) return false;
  return true;
}

// libsndfile reads the editor's open stream through these.
sf_count_t StreamLength(void* user) {
  struct stat status;
  return fstat(fileno(static_cast<std::FILE*>(user)), &status) == 0 ? sf_count_t(status.st_size) : -1;
}
sf_count_t StreamSeek(sf_count_t offset, int whence, void* user) {
  std::FILE* file = static_cast<std::FILE*>(user);
  return fseeko(file, off_t(offset), whence) == 0 ? sf_count_t(ftello(file)) : -1;
}
sf_count_t StreamRead(void* into, sf_count_t count, void* user) {
  return sf_count_t(std::fread(into, 1, size_t(count), static_cast<std::FILE*>(user)));
}
sf_count_t StreamRefusesWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t StreamTell(void* user) { return sf_count_t(ftello(static_cast<std::FILE*>(user))); }

int32_t PlayableRate(int32_t rate) {
  while (rate > kHighestRate) rate /= 2;
  return rate;
}

int BytesPerValue(int subformat) {
  switch (subformat) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
      return 1;
    case SF_FORMAT_PCM_16:
      return 2;
    case SF_FORMAT_PCM_24:
      return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
      return 4;
    case SF_FORMAT_DOUBLE:
      return 8;
    default:
      return 0;
  }
}

// The size of the file's first chunk named id, as libsndfile found it.
std::optional<uint32_t> ChunkSize(SNDFILE* file, const char* id) {
  SF_CHUNK_INFO wanted{};
  std::strcpy(wanted.id, id);
  wanted.id_size = 4;
  SF_CHUNK_ITERATOR* chunk = sf_get_chunk_iterator(file, &wanted);
  SF_CHUNK_INFO found{};
  if (!chunk || sf_get_chunk_size(chunk, &found) != SF_ERR_NO_ERROR) return std::nullopt;
  return found.datalen;
}

// The bytes of sound the header declares; nothing where it has no such
// size or leaves it open with a streaming placeholder.
std::optional<uint64_t> DeclaredSoundBytes(SNDFILE* sf, int type, std::FILE* file, int64_t svxBodyBytes) {
  std::optional<uint32_t> size;
  switch (type) {
    case SF_FORMAT_RF64:
      size = ChunkSize(sf, "data");
      if (size == kSizeInDs64) return Rf64SoundBytes(file);
      break;
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
      size = ChunkSize(sf, "data");
      break;
    case SF_FORMAT_AIFF:
      size = ChunkSize(sf, "SSND");
      if (size && !IsPlaceholderSize(*size)) return *size - std::min(*size, kSoundChunkPrefix);
      return std::nullopt;
    case SF_FORMAT_SVX:
      if (svxBodyBytes >= 0) size = uint32_t(svxBodyBytes);
      break;
    case SF_FORMAT_AU:
      size = SunSoundBytes(file);
      break;
  }
  if (!size || IsPlaceholderSize(*size)) return std::nullopt;
  return *size;
}

// The frames the file's own header promises: the reading stops there, and
// a file that holds fewer is refused. libsndfile quietly counts only what a
// cut-off file still holds, and takes an 8SVX file's pad byte for one more
// frame; where the header leaves the size open, libsndfile's count to the
// end of the file stands. An MPEG stream's count is an estimate, and a FLAC
// stream may leave its count out: they promise nothing.
std::optional<sf_count_t> PromisedFrames(SNDFILE* sf, const SF_INFO& info, std::FILE* file,
                                         int64_t svxBodyBytes) {
  const int type = info.format & SF_FORMAT_TYPEMASK;
  if (type == SF_FORMAT_MPEG || info.frames == SF_COUNT_MAX) return std::nullopt;
  const uint64_t frameBytes =
      uint64_t(BytesPerValue(info.format & SF_FORMAT_SUBMASK)) * uint64_t(info.channels);
  const std::optional<uint64_t> sound =
      frameBytes ? DeclaredSoundBytes(sf, type, file, svxBodyBytes) : std::nullopt;
  if (!sound) return info.frames;
  return sf_count_t(std::min(*sound / frameBytes, uint64_t(INT64_MAX)));
}

// The block is silence throughout; the loop has no early exit, so it
// vectorises.
bool Silent(const uint8_t* bytes, int32_t n) {
  uint8_t differs = 0;
  for (int32_t i = 0; i < n; ++i) differs |= uint8_t(bytes[i] ^ kSilence);
  return !differs;
}

// Sound written into the store from an offset on, up to the room, that can
// be taken back: the bytes it writes over, where they are not silence, are
// kept aside until then.
class StoreWriter {
 public:
  StoreWriter(Sample& sample, int32_t at, int32_t room) : sample(sample), at(at), room(room) {}
  int32_t Written() const { return written; }
  int32_t Left() const { return room - written; }
  // Hands fill(bytes, n) the store's next count bytes (no more than are
  // left) a page run at a time; fill says how many it wrote, and one that
  // wrote fewer ends the writing.
  template <class Fill>
  void Write(int32_t count, Fill fill) {
    const int32_t end = at + written + count;
    while (!ended && at + written < end) {
      const int32_t begin = at + written;
      // A page whose silence is still pending needs no look to know it.
      const bool silent = SilencePending(sample.store, PageOf(begin));
      const int32_t pageEnd = int32_t(std::min<int64_t>(end, (int64_t(PageOf(begin)) + 1) * kPageBytes));
      ForEachPageRun(sample, begin, pageEnd, [&](uint8_t* bytes, int32_t n, int32_t offset) {
        if (!silent && !Silent(bytes, n)) kept.push_back({offset, std::vector<uint8_t>(bytes, bytes + n)});
        touchedEnd = offset + n;
        const int32_t filled = fill(bytes, n);
        written += filled;
        ended = filled < n;
      });
      // A page that could not be mapped ends the writing too.
      ended = ended || at + written == begin;
    }
  }
  // The store as it was before the first write.
  void TakeBack() {
    FillBytes(sample, at, touchedEnd, kSilence);
    for (const Kept& k : kept) CopyIntoStore(sample, k.offset, int32_t(k.bytes.size()), k.bytes.data());
  }

 private:
  struct Kept {
    int32_t offset;
    std::vector<uint8_t> bytes;
  };
  Sample& sample;
  int32_t at, room;
  int32_t written = 0, touchedEnd = 0;
  bool ended = false;
  std::vector<Kept> kept;
};

// Converted values go into the store as bytes up to the room; what comes
// past it is noted.
struct StoreSink {
  StoreSink(StoreWriter& writer, bool dither) : writer(writer), toByte(dither) {}
  bool Take(const double* values, size_t count) {
    const int32_t fits = int32_t(std::min(count, size_t(writer.Left())));
    writer.Write(fits, [&](uint8_t* bytes, int32_t n) {
      for (int32_t i = 0; i < n; ++i) bytes[i] = toByte(values[i]);
      values += n;
      return n;
    });
    if (size_t(fits) < count) cutShort = true;
    return !cutShort;
  }
  StoreWriter& writer;
  ByteConverter toByte;
  bool cutShort = false;
};

// 16-bit values say exactly what files of up to 16 bits hold, and libsndfile
// hands them out fastest; deeper files come as doubles.
sf_count_t ReadFrames(SNDFILE* file, short* values, sf_count_t frames) {
  return sf_readf_short(file, values, frames);
}
sf_count_t ReadFrames(SNDFILE* file, double* values, sf_count_t frames) {
  return sf_readf_double(file, values, frames);
}
constexpr double FullScale(short) { return 32768.0; }
constexpr double FullScale(double) { return 1.0; }

bool HoldsEightBits(int subformat) { return subformat == SF_FORMAT_PCM_S8 || subformat == SF_FORMAT_PCM_U8; }
bool FitsSixteenBits(int subformat) { return HoldsEightBits(subformat) || subformat == SF_FORMAT_PCM_16; }

// Reads up to lastFrame frames, averages each one's channels and hands the
// values on, through the converter where there is one; the frames read.
template <class Value>
sf_count_t ConvertFrames(SNDFILE* file, int channels, sf_count_t lastFrame, RateConverter* converter,
                         StoreSink& sink, bool& failed) {
  // A step is bounded by its bytes: a frame of many channels makes it shorter.
  const sf_count_t framesPerStep = std::clamp(sf_count_t(kBytesPerStep / (sizeof(Value) * size_t(channels))),
                                              sf_count_t(1), kFramesPerStep);
  std::vector<Value> frames(size_t(framesPerStep * channels));
  std::vector<double> mono;
  const double scale = 1.0 / (FullScale(Value{}) * channels);
  // Converted sound goes into the room step by step, and what the room
  // cannot take is never converted.
  const RateConverter::Sink take = [&sink](const double* values, size_t count) {
    return sink.Take(values, count);
  };
  sf_count_t framesRead = 0;
  bool roomLeft = true;
  while (roomLeft && !failed && framesRead < lastFrame) {
    const sf_count_t got = ReadFrames(file, frames.data(), std::min(framesPerStep, lastFrame - framesRead));
    if (got <= 0) break;
    framesRead += got;
    mono.resize(size_t(got));
    const Value* frame = frames.data();
    for (sf_count_t f = 0; f < got; ++f, frame += channels) {
      double sum = 0;
      for (int c = 0; c < channels; ++c) sum += frame[c];
      mono[size_t(f)] = sum * scale;
    }
    if (converter)
      failed = !converter->Feed(mono.data(), mono.size(), take);
    else
      sink.Take(mono.data(), mono.size());
    roomLeft = !sink.cutShort;
  }
  if (converter && roomLeft && !failed) failed = !converter->Finish(take);
  return framesRead;
}

// Containers whose 8-bit sound is plain bytes, as libsndfile hands them out
// raw (in FLAC, say, they would be the coded stream).
bool HoldsPlainBytes(int type) {
  return type == SF_FORMAT_WAV || type == SF_FORMAT_WAVEX || type == SF_FORMAT_RF64 ||
         type == SF_FORMAT_AIFF || type == SF_FORMAT_SVX;
}

// 8-bit sound of one channel at its own rate: its bytes are the sample's,
// read straight into the store, signed ones with their top bit flipped. The
// frames read; cutShort when the file holds more than the room takes.
sf_count_t ReadWholeBytes(SNDFILE* file, const SF_INFO& info, sf_count_t lastFrame, StoreWriter& writer,
                          bool& cutShort) {
  // Past its count of frames libsndfile would hand out zeros: never asked.
  const sf_count_t there = std::min(lastFrame, info.frames);
  const int32_t wanted = int32_t(std::min<sf_count_t>(there, writer.Left()));
  const uint8_t flip = (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_S8 ? kSignFlip : 0;
  writer.Write(wanted, [&](uint8_t* bytes, int32_t n) {
    const int32_t got = int32_t(std::max<sf_count_t>(sf_read_raw(file, bytes, n), 0));
    if (flip)
      for (int32_t i = 0; i < got; ++i) bytes[i] ^= flip;
    return got;
  });
  cutShort = writer.Written() == wanted && there > wanted;
  return writer.Written();
}

// An offset at one rate as the offset of the same moment at another.
int32_t Scaled(int32_t offset, int32_t fromRate, int32_t toRate) {
  return int32_t((int64_t(offset) * toRate + fromRate / 2) / fromRate);
}

// The first loop of the file: ping-pong where it alternates (WAV's smpl type
// 1, AIFF's INST play mode 2), forward otherwise (a backward one too: there
// is no such type here). libsndfile reads WAV's smpl (its end one past the
// loop's last sample) and AIFF's INST, but not the AIFF loop's type; an
// 8SVX file's repeat part, which only plays forward, comes from its header.
SoundLoop LoopOf(SNDFILE* sf, std::FILE* file, const SF_INFO& info, const SvxHeader& svx) {
  const int type = info.format & SF_FORMAT_TYPEMASK;
  if (type == SF_FORMAT_SVX) return svx.loop;
  SF_INSTRUMENT instrument{};
  if (!sf_command(sf, SFC_GET_INSTRUMENT, &instrument, sizeof instrument) || instrument.loop_count < 1)
    return {};
  const auto& first = instrument.loops[0];
  if (first.mode == SF_LOOP_NONE || first.start >= first.end || first.end > uint32_t(INT32_MAX)) return {};
  const LoopType loopType = type == SF_FORMAT_AIFF              ? ReadAiffLoopType(file)
                            : first.mode == SF_LOOP_ALTERNATING ? LoopType::PingPong
                                                                : LoopType::Forward;
  return {int32_t(first.start), int32_t(first.end), loopType};
}

}  // namespace

DecodeOutcome DecodeSoundFile(std::FILE* file, const std::string& name, FileParts& files, int32_t at,
                              int32_t room, int32_t targetRate, bool dither, DecodedSound& sound) {
  // Loaded as raw bytes, such a file would bring its header in as noise.
  const bool container = NamesSoundContainer(file);
  SF_VIRTUAL_IO io = {StreamLength, StreamSeek, StreamRead, StreamRefusesWrite, StreamTell};
  SF_INFO info{};
  SoundHandle handle(sf_open_virtual(&io, SFM_READ, &info, file));
  const int type = info.format & SF_FORMAT_TYPEMASK;
  // Voice files keep their own handling; an MPEG frame sync turns up in
  // plain bytes often enough that only a name ending in .mp3 counts.
  if (!handle || type == SF_FORMAT_VOC || (type == SF_FORMAT_MPEG && !EndsWith(name, ".mp3")))
    return container ? DecodeOutcome::Failed : DecodeOutcome::NotSound;
  if (info.channels < 1 || info.samplerate < 1) return DecodeOutcome::Failed;
  SNDFILE* sf = handle.get();
  const SvxHeader svx = type == SF_FORMAT_SVX ? ReadSvxHeader(file) : SvxHeader{};
  const std::optional<sf_count_t> promised = PromisedFrames(sf, info, file, svx.bodyBytes);

  sound = DecodedSound{};
  sound.rate = targetRate ? targetRate : PlayableRate(info.samplerate);
  std::optional<RateConverter> converter;
  if (sound.rate != info.samplerate) {
    converter.emplace(info.samplerate, sound.rate);
    if (!converter->Ready()) return DecodeOutcome::Failed;
  }
  // 8-bit sound of one channel at its own rate is whole bytes already:
  // dither would only move a quarter of them. Averaged channels and
  // resampled sound fall between the steps, and are dithered.
  const int subformat = info.format & SF_FORMAT_SUBMASK;
  const bool wholeBytes = HoldsEightBits(subformat) && info.channels == 1 && !converter;
  StoreWriter writer(files.sample, at, room);
  bool failed = false;
  const sf_count_t lastFrame = promised.value_or(SF_COUNT_MAX);
  sf_count_t framesRead = 0;
  if (wholeBytes && HoldsPlainBytes(type)) {
    framesRead = ReadWholeBytes(sf, info, lastFrame, writer, sound.cutShort);
  } else {
    StoreSink sink(writer, dither && !wholeBytes);
    RateConverter* through = converter ? &*converter : nullptr;
    framesRead = FitsSixteenBits(subformat)
                     ? ConvertFrames<short>(sf, info.channels, lastFrame, through, sink, failed)
                     : ConvertFrames<double>(sf, info.channels, lastFrame, through, sink, failed);
    sound.cutShort = sink.cutShort;
  }
  if (failed || sf_error(sf) != SF_ERR_NO_ERROR || (!sound.cutShort && framesRead < promised.value_or(0))) {
    writer.TakeBack();
    return DecodeOutcome::Failed;
  }
  sound.count = writer.Written();
  const SoundLoop loop = LoopOf(sf, file, info, svx);
  if (loop.Present())
    sound.loop = {Scaled(loop.begin, info.samplerate, sound.rate),
                  Scaled(loop.end, info.samplerate, sound.rate), loop.type};
  return DecodeOutcome::Decoded;
}

SoundFormat FormatForName(const std::string& name) {
  constexpr struct {
    const char* extension;
    SoundFormat format;
  } kExtensions[] = {{".wav", SoundFormat::Wave},  {".aif", SoundFormat::Aiff}, {".aiff", SoundFormat::Aiff},
                     {".8svx", SoundFormat::Svx},  {".iff", SoundFormat::Svx},  {".svx", SoundFormat::Svx},
                     {".voc", SoundFormat::Voice}, {".flac", SoundFormat::Flac}};
  for (const auto& e : kExtensions)
    if (EndsWith(name, e.extension)) return e.format;
  return SoundFormat::Headerless;
}

}  // namespace wv
