/*
 * Carries a file's metadata from one libsndfile file to another. ReadAudioTags captures the string
 * fields and the broadcast, cart, cue and instrument records as raw bytes. WriteAudioTags hands
 * each of them to the output file and names those it refused. TagsMissing compares what was
 * written with what a reread of the output yields. An empty byte vector stands for a record the
 * file did not have.
 */
#include "tools/render/audio_tags.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kit::render
{

namespace
{

// Room for the longest coding history and cart tag text libsndfile takes back: its records must
// stay below 16 KiB of text.
typedef SF_BROADCAST_INFO_VAR(16000) BroadcastRecord;
typedef SF_CART_INFO_VAR(16000) CartRecord;
// Bounds the cue count the file reports before that count sizes an allocation.
constexpr std::uint32_t kMaxCues = 10000;

// Pairs a libsndfile string kind with the name used when reporting that kind left out.
struct TextKind
{
  int kind;
  const char* name;
};

constexpr std::array<TextKind, 10> kTextKinds { {
    { SF_STR_TITLE, "title" },
    { SF_STR_COPYRIGHT, "copyright" },
    { SF_STR_SOFTWARE, "software" },
    { SF_STR_ARTIST, "artist" },
    { SF_STR_COMMENT, "comment" },
    { SF_STR_DATE, "date" },
    { SF_STR_ALBUM, "album" },
    { SF_STR_LICENSE, "license" },
    { SF_STR_TRACKNUMBER, "track number" },
    { SF_STR_GENRE, "genre" },
} };

const char* TextName(int kind)
{
  for (const TextKind& text : kTextKinds)
    if (text.kind == kind) return text.name;
  // A kind absent from the table is reported as "text".
  return "text";
}

// One record libsndfile fills through command, when the file has it.
template <class Record>
std::vector<unsigned char> ReadRecord(SNDFILE* file, int command)
{
  // The buffer has the full record size, so libsndfile may fill up to the largest variant.
  std::vector<unsigned char> bytes(sizeof(Record));
  // Any answer other than SF_TRUE counts as the file having no such record, giving an empty
  // vector.
  if (sf_command(file, command, bytes.data(), int(bytes.size())) != SF_TRUE) return {};
  return bytes;
}

// A record whose text ends the record, cut to the text it holds and its terminating zero.
template <class Record, class Size>
std::vector<unsigned char> ReadTextRecord(SNDFILE* file, int command, std::size_t textOffset, Size Record::*textSize)
{
  std::vector<unsigned char> bytes = ReadRecord<Record>(file, command);
  if (bytes.empty()) return bytes;
  // Copies the bytes into a typed record so that the size field can be read through the member
  // pointer.
  Record record;
  std::memcpy(&record, bytes.data(), sizeof record);
  // Clamps a stated text size larger than the room after textOffset, less one byte for the zero,
  // so the cut stays inside the record; one byte is then added for that zero.
  const std::size_t used = textOffset + std::min<std::size_t>(record.*textSize, sizeof record - textOffset - 1) + 1;
  bytes.resize(std::max(used, textOffset + 1));
  // Terminates the text even when it filled all of its room.
  bytes.back() = 0;
  return bytes;
}

std::vector<unsigned char> ReadCues(SNDFILE* file)
{
  std::uint32_t count = 0;
  // A failed query, a zero count or a count above kMaxCues all count as no cues.
  if (sf_command(file, SFC_GET_CUE_COUNT, &count, sizeof count) != SF_TRUE || count == 0 || count > kMaxCues) return {};
  // The layout of SF_CUES_VAR(count): the count, then the points.
  std::vector<unsigned char> bytes(sizeof(std::uint32_t) + count * sizeof(SF_CUE_POINT));
  if (sf_command(file, SFC_GET_CUE, bytes.data(), int(bytes.size())) != SF_TRUE) return {};
  return bytes;
}

} // namespace

AudioTags ReadAudioTags(SNDFILE* file)
{
  AudioTags tags;
  for (const TextKind& text : kTextKinds)
    if (const char* value = sf_get_string(file, text.kind); value && *value) tags.texts.emplace_back(text.kind, value);
  tags.broadcast = ReadTextRecord(file, SFC_GET_BROADCAST_INFO, offsetof(BroadcastRecord, coding_history),
                                  &BroadcastRecord::coding_history_size);
  tags.cart = ReadTextRecord(file, SFC_GET_CART_INFO, offsetof(CartRecord, tag_text), &CartRecord::tag_text_size);
  tags.cues = ReadCues(file);
  tags.instrument = ReadRecord<SF_INSTRUMENT>(file, SFC_GET_INSTRUMENT);
  return tags;
}

std::vector<std::string> WriteAudioTags(SNDFILE* file, const AudioTags& tags)
{
  std::vector<std::string> leftOut;
  for (const auto& [kind, value] : tags.texts)
    if (sf_set_string(file, kind, value.c_str()) != 0) leftOut.emplace_back(TextName(kind));
  // sf_command takes the records as writable memory; they are only read.
  const auto put = [&](const std::vector<unsigned char>& record, int command, const char* name)
  {
    // An empty record was absent on read, so nothing is written for it.
    if (record.empty()) return;
    std::vector<unsigned char> copy = record;
    // A refusal adds the record's name to the list and does not stop the records after it.
    if (sf_command(file, command, copy.data(), int(copy.size())) != SF_TRUE) leftOut.emplace_back(name);
  };
  put(tags.broadcast, SFC_SET_BROADCAST_INFO, "broadcast extension");
  put(tags.cart, SFC_SET_CART_INFO, "cart chunk");
  put(tags.cues, SFC_SET_CUE, "cue points");
  put(tags.instrument, SFC_SET_INSTRUMENT, "instrument");
  return leftOut;
}

std::vector<std::string> TagsMissing(const AudioTags& written, const AudioTags& read)
{
  std::vector<std::string> missing;
  for (const auto& text : written.texts)
    if (std::none_of(read.texts.begin(), read.texts.end(), [&](const auto& kept) { return kept.first == text.first; }))
      missing.emplace_back(TextName(text.first));
  const auto check = [&](const std::vector<unsigned char>& was, const std::vector<unsigned char>& is, const char* name)
  {
    // A record is missing only when it was written and nothing came back; differing contents are
    // not checked.
    if (!was.empty() && is.empty()) missing.emplace_back(name);
  };
  check(written.broadcast, read.broadcast, "broadcast extension");
  check(written.cart, read.cart, "cart chunk");
  // Cue points count whole: a format that keeps some of them lost the rest.
  if (written.cues.size() > read.cues.size()) missing.emplace_back("cue points");
  check(written.instrument, read.instrument, "instrument");
  return missing;
}

} // namespace kit::render
