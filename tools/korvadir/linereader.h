// Text input read as a stream, a line at a time, whatever its encoding and
// line ends, in memory of a few buffers whatever its size.
//
// The first bytes tell the encoding: a byte-order mark (UTF-8, UTF-16 little
// or big endian), or UTF-16 without one, seen by the zero bytes of its ASCII
// characters. UTF-16 is converted to UTF-8 as it is read; other bytes pass as
// they are (UTF-8, or another character set the formats sort out). A mark
// that begins a later line, where files were joined, goes too.
//
// Lines end as an editor counts them: LF, CR LF, CR CR LF (as iOS writes),
// or a CR alone; line numbers are those an editor shows. A line longer than
// kMaxLine keeps its first kMaxLine bytes and the rest is dropped (no field
// of a directory needs more; a photo in a card does not take the memory).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "tools/korvadir/charset.h"

namespace korva {

// Where input bytes come from.
class InputSource {
 public:
  virtual ~InputSource() = default;
  // Reads up to `size` bytes: how many came, 0 at the end, -1 when reading failed.
  virtual long Read(char* buffer, size_t size) = 0;
};

// Input held in memory.
class TextSource : public InputSource {
 public:
  explicit TextSource(std::string_view text) : text_(text) {}
  long Read(char* buffer, size_t size) override;

 private:
  std::string_view text_;
};

enum class TextEncoding { Utf8, Utf16Le, Utf16Be };

class LineReader {
 public:
  static constexpr size_t kMaxLine = size_t{1} << 20;

  explicit LineReader(InputSource& source);

  // The next line, without its line end; false after the last one. The view
  // holds until the next call.
  bool Next(std::string_view& line);
  // Makes the next Next give the same line again.
  void Unread() { again_ = true; }
  // The number of the line Next gave last, from 1.
  int LineNumber() const { return number_; }
  // True when the source failed; the lines given before are still good.
  bool Failed() const { return failed_; }
  TextEncoding Encoding() const { return encoding_; }

 private:
  void Begin();
  void Fill();
  size_t LineEnd(size_t& next);

  InputSource& source_;
  TextEncoding encoding_ = TextEncoding::Utf8;
  std::unique_ptr<CharsetConverter> utf16_;
  std::string raw_;     // bytes read, not yet converted (UTF-16)
  std::string buffer_;  // UTF-8 text; lines are taken from `pos_` on
  size_t pos_ = 0;
  size_t scanned_ = 0;             // where the search for the current line's end goes on
  size_t lf_ = std::string::npos;  // the first LF at or after `scanned_`, or the buffer's end
  bool begun_ = false, ended_ = false, failed_ = false;
  bool dropping_ = false;  // the current line passed kMaxLine: its rest is dropped
  bool again_ = false;     // Unread: the last line is given again
  std::string_view last_;
  int number_ = 0;
};

}  // namespace korva
