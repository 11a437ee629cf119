#include "files/sound_file.h"

#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <optional>

#include "document/page_runs.h"
#include "files/file_parts.h"
#include "files/rate_converter.h"
#include "files/sound_headers.h"
#include "files/voice_file.h"

namespace wv {

namespace {

constexpr sf_count_t kFramesPerStep = 16384;
constexpr int kFormatNone = 0;
constexpr char kUnityNote = 60;  // the MIDI note at which the sample plays at its own rate
constexpr char kHighestMidiValue = 127;
// Beside the sound, for the header and the chunks around it.
constexpr size_t kHeaderRoom = 4096;
// An unsigned byte with its top bit flipped is the signed byte of the same level.
constexpr uint8_t kSignFlip = 0x80;
// AIFF's SSND chunk begins with an offset and a block size before the sound.
constexpr uint32_t kSoundChunkPrefix = 8;
// An RF64 file's data chunk gives this size; its ds64 chunk holds the real one.
constexpr uint32_t kSizeInDs64 = 0xFFFFFFFF;

struct SndfileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using SoundHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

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

// A file under construction in memory, so that it reaches the disk only
// through the editor's safe replacement of the old file.
struct MemoryFile {
  std::vector<uint8_t> bytes;
  sf_count_t position = 0;
};
MemoryFile& Image(void* user) { return *static_cast<MemoryFile*>(user); }
sf_count_t ImageLength(void* user) { return sf_count_t(Image(user).bytes.size()); }
sf_count_t ImageSeek(sf_count_t offset, int whence, void* user) {
  MemoryFile& image = Image(user);
  const sf_count_t base = whence == SEEK_CUR ? image.position : whence == SEEK_END ? ImageLength(user) : 0;
  if (base + offset < 0) return -1;
  return image.position = base + offset;
}
sf_count_t ImageRead(void* into, sf_count_t count, void* user) {
  MemoryFile& image = Image(user);
  const sf_count_t n = std::clamp<sf_count_t>(ImageLength(user) - image.position, 0, count);
  if (n > 0) std::memcpy(into, image.bytes.data() + image.position, size_t(n));
  image.position += n;
  return n;
}
sf_count_t ImageWrite(const void* from, sf_count_t count, void* user) {
  MemoryFile& image = Image(user);
  if (image.bytes.size() < size_t(image.position + count)) image.bytes.resize(size_t(image.position + count));
  std::memcpy(image.bytes.data() + image.position, from, size_t(count));
  image.position += count;
  return count;
}
sf_count_t ImageTell(void* user) { return Image(user).position; }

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

// Collects converted bytes up to the room, noting whether more came.
struct ByteSink {
  ByteSink(DecodedSound& sound, int32_t room, bool dither) : sound(sound), room(room), toByte(dither) {}
  bool Take(const double* values, size_t count) {
    const size_t had = sound.bytes.size(), fits = std::min(count, size_t(room) - had);
    sound.bytes.resize(had + fits);
    uint8_t* into = sound.bytes.data() + had;
    for (size_t i = 0; i < fits; ++i) into[i] = toByte(values[i]);
    if (fits < count) sound.cutShort = true;
    return !sound.cutShort;
  }
  DecodedSound& sound;
  int32_t room;
  ByteConverter toByte;
};

// Signed or unsigned 8-bit in each format; libsndfile takes 16-bit values and
// keeps their high bytes, exactly.
int WrittenFormat(SoundFormat format) {
  switch (format) {
    case SoundFormat::Wave:
      return SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
    case SoundFormat::Aiff:
      return SF_FORMAT_AIFF | SF_FORMAT_PCM_S8;
    case SoundFormat::Svx:
      return SF_FORMAT_SVX | SF_FORMAT_PCM_S8;
    case SoundFormat::Voice:
      return SF_FORMAT_VOC | SF_FORMAT_PCM_U8;
    case SoundFormat::Flac:
      return SF_FORMAT_FLAC | SF_FORMAT_PCM_S8;
    case SoundFormat::Headerless:
      break;
  }
  return kFormatNone;
}

// libsndfile writes the smpl chunk: sample period 1e9 / rate ns, the loop's
// end as its last sample (end - 1), and an alternating loop as type 1.
void SetWaveLoop(SNDFILE* file, SoundLoop loop) {
  SF_INSTRUMENT instrument{};
  instrument.basenote = kUnityNote;
  instrument.velocity_hi = instrument.key_hi = kHighestMidiValue;
  instrument.loop_count = 1;
  instrument.loops[0].mode = loop.type == LoopType::PingPong ? SF_LOOP_ALTERNATING : SF_LOOP_FORWARD;
  instrument.loops[0].start = uint32_t(loop.begin);
  instrument.loops[0].end = uint32_t(loop.end);
  instrument.loops[0].count = 0;  // endless
  sf_command(file, SFC_SET_INSTRUMENT, &instrument, sizeof instrument);
}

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
                         ByteSink& sink, bool& failed) {
  std::vector<Value> frames(size_t(kFramesPerStep * channels));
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
    const sf_count_t got = ReadFrames(file, frames.data(), std::min(kFramesPerStep, lastFrame - framesRead));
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
    roomLeft = !sink.sound.cutShort;
  }
  if (converter && roomLeft && !failed) failed = !converter->Finish(take);
  return framesRead;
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

DecodeOutcome DecodeSoundFile(std::FILE* file, const std::string& name, int32_t room, int32_t targetRate,
                              bool dither, DecodedSound& sound) {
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
  ByteSink sink(sound, room, dither && !wholeBytes);
  bool failed = false;
  const sf_count_t lastFrame = promised.value_or(SF_COUNT_MAX);
  RateConverter* through = converter ? &*converter : nullptr;
  const sf_count_t framesRead =
      FitsSixteenBits(subformat) ? ConvertFrames<short>(sf, info.channels, lastFrame, through, sink, failed)
                                 : ConvertFrames<double>(sf, info.channels, lastFrame, through, sink, failed);
  if (failed || sf_error(sf) != SF_ERR_NO_ERROR) return DecodeOutcome::Failed;
  if (!sound.cutShort && framesRead < promised.value_or(0)) return DecodeOutcome::Failed;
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

std::vector<uint8_t> EncodeSoundFile(FileParts& files, int32_t begin, int32_t end, SoundFormat format,
                                     uint16_t rate, SoundLoop loop) {
  MemoryFile image;
  SF_VIRTUAL_IO io = {ImageLength, ImageSeek, ImageRead, ImageWrite, ImageTell};
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = WrittenFormat(format);
  image.bytes.reserve(size_t(std::max(end - begin, int32_t(0))) + kHeaderRoom);
  {
    SoundHandle handle(sf_open_virtual(&io, SFM_WRITE, &info, &image));
    if (!handle) return {};
    if (loop.Present() && format == SoundFormat::Wave) SetWaveLoop(handle.get(), loop);
    // The header, its chunks all set, goes out before the sound, so that a
    // file without sound has one too: libsndfile's FLAC encoder would start
    // only at the first write.
    sf_command(handle.get(), SFC_UPDATE_HEADER_NOW, nullptr, 0);
    // PCM takes the bytes as they are stored, signed ones with the sign bit
    // flipped; FLAC codes 16-bit values of which it keeps the high bytes.
    const bool pcm = format != SoundFormat::Flac;
    const uint8_t flip = (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_S8 ? kSignFlip : 0;
    std::vector<uint8_t> signedBytes;
    std::vector<short> values;
    int64_t written = 0;
    ForEachPageRun(files.sample, begin, end, [&](uint8_t* bytes, int32_t n, int32_t) {
      bool whole;
      if (pcm && !flip) {
        whole = sf_write_raw(handle.get(), bytes, n) == n;
      } else if (pcm) {
        signedBytes.resize(size_t(n));
        for (int32_t i = 0; i < n; ++i) signedBytes[size_t(i)] = bytes[i] ^ flip;
        whole = sf_write_raw(handle.get(), signedBytes.data(), n) == n;
      } else {
        values.resize(size_t(n));
        for (int32_t i = 0; i < n; ++i) values[size_t(i)] = short((int(bytes[i]) - 128) * 256);
        whole = sf_writef_short(handle.get(), values.data(), n) == n;
      }
      if (written >= 0) written = whole ? written + n : -1;
    });
    // A page that could not be mapped leaves the sound short: no file then.
    if (written != std::max(end - begin, int32_t(0)) || sf_error(handle.get()) != SF_ERR_NO_ERROR) return {};
  }
  if (format == SoundFormat::Voice) FinishVoiceFile(image.bytes, rate);
  if (format == SoundFormat::Aiff) CountAiffFrames(image.bytes, uint32_t(std::max(end - begin, int32_t(0))));
  if (loop.Present() && format == SoundFormat::Aiff) InsertAiffLoop(image.bytes, loop);
  if (format == SoundFormat::Svx && !FinishSvxFile(image.bytes, loop)) return {};
  return std::move(image.bytes);
}

}  // namespace wv
