// What a file says besides its samples, as far as libsndfile reads and writes it: the ten text
// tags (title, artist, album, ...), the broadcast extension (BWF "bext"), the cart chunk, cue
// points and the instrument chunk. Read from the input, written into the output before its
// first sample. Any thread; one file at a time.
#pragma once

#include <string>
#include <utility>
#include <vector>

typedef struct sf_private_tag SNDFILE;

namespace kit::render
{

struct AudioTags
{
  std::vector<std::pair<int, std::string>> texts; // libsndfile's SF_STR_* kind, and the text
  // libsndfile's records as they were read; empty when the file has none.
  std::vector<unsigned char> broadcast;
  std::vector<unsigned char> cart;
  std::vector<unsigned char> cues;
  std::vector<unsigned char> instrument;

  [[nodiscard]] bool Empty() const noexcept
  {
    return texts.empty() && broadcast.empty() && cart.empty() && cues.empty() && instrument.empty();
  }
};

// Everything of the above that file (opened for reading) holds.
[[nodiscard]] AudioTags ReadAudioTags(SNDFILE* file);

// Writes tags into file, opened for writing and still without samples; the names of the tags
// its format refused ("title", "broadcast extension", ...), empty when all went in.
[[nodiscard]] std::vector<std::string> WriteAudioTags(SNDFILE* file, const AudioTags& tags);

// The names of the tags of written that read, read back from the finished file, lacks: what a
// format's writer took without a word and left out (an AIFF file's date, cue points in FLAC).
[[nodiscard]] std::vector<std::string> TagsMissing(const AudioTags& written, const AudioTags& read);

} // namespace kit::render
