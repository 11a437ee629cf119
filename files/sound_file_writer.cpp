// Sound files as a save writes them: the header and what follows the sound
// made by libsndfile and the chunk code without the sound, the sound itself
// from the store's page runs; FLAC's encoder writing into the file as it
// goes. No save holds the whole file in memory.
#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "document/page_runs.h"
#include "files/file_image.h"
#include "files/file_parts.h"
#include "files/sndfile_handle.h"
#include "files/sound_file.h"
#include "files/voice_file.h"
#include "machine/dos_services.h"

namespace wv {

namespace {

constexpr int kFormatNone = 0;
constexpr char kUnityNote = 60;  // the MIDI note at which the sample plays at its own rate
constexpr char kHighestMidiValue = 127;

// A seek of one of libsndfile's virtual files: where it lands, or -1 (and
// `position` as it was) before the file's start.
sf_count_t Seek(sf_count_t& position, sf_count_t length, sf_count_t offset, int whence) {
  const sf_count_t base = whence == SEEK_CUR ? position : whence == SEEK_END ? length : 0;
  if (base + offset < 0) return -1;
  return position = base + offset;
}

// What libsndfile writes of a PCM file, as an image: all but the sound,
// which is only counted (the store's bytes are the sound). libsndfile writes
// the header first, then the sound (going back to the header on its first
// write), then what follows it, and goes back to the header at the end.
struct ImageWriter {
  enum class Phase { Header, Sound, AfterSound };
  FileImage image;
  Phase phase = Phase::Header;
  sf_count_t position = 0;
  bool broken = false;  // a write that would have landed inside the sound
};
ImageWriter& Writer(void* user) { return *static_cast<ImageWriter*>(user); }
sf_count_t ImageLength(void* user) { return Writer(user).image.Size(); }
sf_count_t ImageSeek(sf_count_t offset, int whence, void* user) {
  return Seek(Writer(user).position, ImageLength(user), offset, whence);
}
sf_count_t ImageRead(void* into, sf_count_t count, void* user) {
  ImageWriter& writer = Writer(user);
  const uint8_t* bytes = writer.image.Bytes(writer.position, size_t(count));
  if (!bytes) return 0;
  std::memcpy(into, bytes, size_t(count));
  writer.position += count;
  return count;
}
sf_count_t ImageWrite(const void* from, sf_count_t count, void* user) {
  ImageWriter& writer = Writer(user);
  FileImage& image = writer.image;
  const sf_count_t at = writer.position, end = at + count;
  switch (writer.phase) {
    case ImageWriter::Phase::Header:
      if (size_t(end) > image.head.size()) image.head.resize(size_t(end));
      break;
    case ImageWriter::Phase::Sound:
      if (at >= sf_count_t(image.head.size())) {
        // The sound begins where its first write lands.
        if (image.soundBytes == 0) image.head.resize(size_t(at));
        if (at != image.SoundEnd()) return writer.broken = true, 0;
        image.soundBytes += count;
        writer.position = end;
        return count;
      }
      break;
    case ImageWriter::Phase::AfterSound:
      if (at >= image.SoundEnd() && size_t(end - image.SoundEnd()) > image.tail.size())
        image.tail.resize(size_t(end - image.SoundEnd()));
      break;
  }
  uint8_t* bytes = image.Bytes(at, size_t(count));
  if (!bytes) return writer.broken = true, 0;
  std::memcpy(bytes, from, size_t(count));
  writer.position = end;
  return count;
}
sf_count_t ImageTell(void* user) { return Writer(user).position; }

// What a save puts into the file, gathered into blocks: every write but the
// last then begins and ends on one of the file's pages (a write that shares
// a page with the one before costs the page cache more), and an encoder's
// small writes come to few.
class BlockedFile {
 public:
  explicit BlockedFile(ReplacementFile& file)
      : file(file), block(std::make_unique_for_overwrite<uint8_t[]>(kBlockBytes)) {}
  int64_t Size() const { return file.Size() + int64_t(held); }
  // Bytes after the end, with flip applied to each.
  bool Append(const uint8_t* bytes, size_t count, uint8_t flip = 0) {
    while (count > 0) {
      const size_t n = std::min(count, kBlockBytes - held);
      uint8_t* into = block.get() + held;
      if (flip)
        for (size_t i = 0; i < n; ++i) into[i] = bytes[i] ^ flip;
      else
        std::memcpy(into, bytes, n);
      held += n, bytes += n, count -= n;
      if (held == kBlockBytes && !Flush()) return false;
    }
    return true;
  }
  // Bytes at offset, no further than the end: an encoder's header written
  // again goes over what is there.
  bool WriteAt(int64_t offset, const uint8_t* bytes, size_t count) {
    if (offset == Size()) return Append(bytes, count);
    if (offset >= file.Size() && offset + int64_t(count) <= Size()) {
      std::memcpy(block.get() + (offset - file.Size()), bytes, count);
      return true;
    }
    return Flush() && file.WriteAt(offset, bytes, count) == 0;
  }
  bool Flush() {
    const bool whole = file.Write(block.get(), held) == 0;
    held = 0;
    return whole;
  }

 private:
  static constexpr size_t kBlockBytes = 256 * 1024;
  ReplacementFile& file;
  std::unique_ptr<uint8_t[]> block;
  size_t held = 0;
};

// A FLAC stream is written into the file as the encoder makes it; at the
// end the encoder goes back to the stream's header.
struct FileSink {
  BlockedFile& file;
  sf_count_t position = 0;
};
FileSink& Sink(void* user) { return *static_cast<FileSink*>(user); }
sf_count_t SinkLength(void* user) { return Sink(user).file.Size(); }
sf_count_t SinkSeek(sf_count_t offset, int whence, void* user) {
  return Seek(Sink(user).position, SinkLength(user), offset, whence);
}
sf_count_t SinkRefusesRead(void*, sf_count_t, void*) { return 0; }
sf_count_t SinkWrite(const void* from, sf_count_t count, void* user) {
  FileSink& sink = Sink(user);
  if (!sink.file.WriteAt(sink.position, static_cast<const uint8_t*>(from), size_t(count))) return 0;
  sink.position += count;
  return count;
}
sf_count_t SinkTell(void* user) { return Sink(user).position; }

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

// The file libsndfile writes for count bytes of sound in info's PCM
// format, made whole by the chunks it leaves out, as an image that holds
// all but the sound; false when it cannot be encoded.
bool EncodeImage(int32_t count, SoundFormat format, SF_INFO info, SoundLoop loop, FileImage& image) {
  ImageWriter writer;
  SF_VIRTUAL_IO io = {ImageLength, ImageSeek, ImageRead, ImageWrite, ImageTell};
  {
    SoundHandle handle(sf_open_virtual(&io, SFM_WRITE, &info, &writer));
    if (!handle) return false;
    if (loop.Present() && format == SoundFormat::Wave) SetWaveLoop(handle.get(), loop);
    // The header, its chunks all set, goes out before the sound, so that a
    // file without sound has one too.
    sf_command(handle.get(), SFC_UPDATE_HEADER_NOW, nullptr, 0);
    // Only counted: the sound's bytes stay where they are.
    static const uint8_t kCounted[kPageBytes] = {};
    writer.phase = ImageWriter::Phase::Sound;
    for (int32_t left = count; left > 0;) {
      const int32_t n = std::min(left, kPageBytes);
      if (sf_write_raw(handle.get(), kCounted, n) != n) return false;
      left -= n;
    }
    writer.phase = ImageWriter::Phase::AfterSound;
    if (sf_error(handle.get()) != SF_ERR_NO_ERROR) return false;
  }
  if (writer.broken) return false;
  image = std::move(writer.image);
  if (format == SoundFormat::Voice) FinishVoiceFile(image, uint16_t(info.samplerate));
  if (format == SoundFormat::Aiff) CountAiffFrames(image, uint32_t(count));
  if (loop.Present() && format == SoundFormat::Aiff) InsertAiffLoop(image, loop);
  return format != SoundFormat::Svx || FinishSvxFile(image, loop);
}

// FLAC codes 16-bit values of which it keeps the high bytes; the encoder
// writes into the file as it goes.
int16_t WriteFlacFile(FileParts& files, ReplacementFile& file, const std::string& name, int32_t begin,
                      int32_t count, SF_INFO info) {
  BlockedFile blocked(file);
  FileSink sink{blocked};
  SF_VIRTUAL_IO io = {SinkLength, SinkSeek, SinkRefusesRead, SinkWrite, SinkTell};
  // The encoder writes nothing before its header is asked for.
  SoundHandle handle(sf_open_virtual(&io, SFM_WRITE, &info, &sink));
  if (!handle || file.Create(name) != 0) return -1;
  // libsndfile's FLAC encoder would start only at the first write: the
  // header goes out first, so that a file without sound has one too.
  sf_command(handle.get(), SFC_UPDATE_HEADER_NOW, nullptr, 0);
  std::vector<short> values;
  int64_t written = 0;
  ForEachPageRun(files.sample, begin, begin + count, [&](uint8_t* bytes, int32_t n, int32_t) {
    values.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i) values[size_t(i)] = short((int(bytes[i]) - 128) * 256);
    if (written >= 0) written = sf_writef_short(handle.get(), values.data(), n) == n ? written + n : -1;
  });
  if (written != count || sf_error(handle.get()) != SF_ERR_NO_ERROR) return -1;
  // The end of the stream, and its header again with the whole count.
  return sf_close(handle.release()) == 0 && blocked.Flush() ? 0 : -1;
}

}  // namespace

int16_t WriteSoundFile(FileParts& files, ReplacementFile& file, const std::string& name, int32_t begin,
                       int32_t end, SoundFormat format, uint16_t rate, SoundLoop loop) {
  const int32_t count = std::max(end - begin, int32_t(0));
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = WrittenFormat(format);
  if (format == SoundFormat::Flac) return WriteFlacFile(files, file, name, begin, count, info);
  FileImage image;
  if (!EncodeImage(count, format, info, loop, image) || file.Create(name) != 0) return -1;
  BlockedFile blocked(file);
  if (!blocked.Append(image.head.data(), image.head.size())) return -1;
  // PCM takes the bytes as they are stored, signed ones with the sign bit
  // flipped.
  const uint8_t flip = (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_S8 ? kSignFlip : 0;
  int64_t written = 0;
  ForEachPageRun(files.sample, begin, end, [&](uint8_t* bytes, int32_t n, int32_t) {
    if (written >= 0) written = blocked.Append(bytes, size_t(n), flip) ? written + n : -1;
  });
  // A page that could not be mapped leaves the sound short: no file then.
  if (written != count) return -1;
  return blocked.Append(image.tail.data(), image.tail.size()) && blocked.Flush() ? 0 : -1;
}

}  // namespace wv
