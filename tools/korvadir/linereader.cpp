#include "tools/korvadir/linereader.h"

#include <algorithm>
#include <cstring>

namespace korva {

namespace {

constexpr size_t kChunk = size_t{64} << 10;
constexpr size_t kNone = std::string::npos;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// UTF-16 without a byte-order mark: its ASCII characters, which the start
// of a card or a header row is made of, have a zero byte, second (little
// endian) or first (big endian). Text of bytes has a stray zero at most.
TextEncoding GuessedEncoding(std::string_view head) {
  int pairs = 0, zeroFirst = 0, zeroSecond = 0;
  for (size_t i = 0; i + 1 < std::min<size_t>(head.size(), 256); i += 2) {
    ++pairs;
    zeroFirst += head[i] == '\0' && head[i + 1] != '\0';
    zeroSecond += head[i] != '\0' && head[i + 1] == '\0';
  }
  const auto most = [&](int zeros, int others) { return 2 * zeros >= pairs && zeros > 4 * others; };
  if (pairs >= 2 && most(zeroSecond, zeroFirst)) return TextEncoding::Utf16Le;
  if (pairs >= 2 && most(zeroFirst, zeroSecond)) return TextEncoding::Utf16Be;
  return TextEncoding::Utf8;
}

}  // namespace

long TextSource::Read(char* buffer, size_t size) {
  const size_t n = std::min(size, text_.size());
  std::memcpy(buffer, text_.data(), n);
  text_.remove_prefix(n);
  return static_cast<long>(n);
}

LineReader::LineReader(InputSource& source) : source_(source) {}

// Reads the first bytes and takes the encoding from them.
void LineReader::Begin() {
  begun_ = true;
  raw_.resize(kChunk);
  size_t have = 0;
  while (have < 4 && !ended_) {
    const long n = source_.Read(raw_.data() + have, raw_.size() - have);
    if (n > 0) {
      have += static_cast<size_t>(n);
    } else {
      ended_ = true;
      failed_ = n < 0;
    }
  }
  raw_.resize(have);
  size_t mark = 0;
  if (raw_.starts_with("\xEF\xBB\xBF")) {
    mark = 3;
  } else if (raw_.starts_with("\xFF\xFE")) {
    encoding_ = TextEncoding::Utf16Le;
    mark = 2;
  } else if (raw_.starts_with("\xFE\xFF")) {
    encoding_ = TextEncoding::Utf16Be;
    mark = 2;
  } else {
    encoding_ = GuessedEncoding(raw_);
  }
  raw_.erase(0, mark);
  if (encoding_ == TextEncoding::Utf8) {
    buffer_.swap(raw_);
    raw_.clear();
    return;
  }
  utf16_ = std::make_unique<CharsetConverter>(encoding_ == TextEncoding::Utf16Le ? "UTF-16LE"
                                                                                 : "UTF-16BE");
  std::string_view in(raw_);
  utf16_->Convert(in, buffer_, ended_);
  raw_.erase(0, raw_.size() - in.size());
}

// Reads more text to the end of the buffer, after dropping the lines already given.
void LineReader::Fill() {
  buffer_.erase(0, pos_);
  scanned_ -= pos_;
  pos_ = 0;
  lf_ = kNone;
  std::string& into = encoding_ == TextEncoding::Utf8 ? buffer_ : raw_;
  const size_t old = into.size();
  into.resize(old + kChunk);
  const long n = source_.Read(into.data() + old, kChunk);
  into.resize(old + static_cast<size_t>(std::max(n, 0L)));
  if (n <= 0) {
    ended_ = true;
    failed_ = n < 0;
  }
  if (encoding_ != TextEncoding::Utf8) {
    std::string_view in(raw_);
    utf16_->Convert(in, buffer_, ended_);
    raw_.erase(0, raw_.size() - in.size());
  }
}

// Finds the end of the line that begins at `pos_`, searching from `scanned_`:
// where the line's text ends, with `next` set to where the next line begins;
// kNone when the buffer holds no line end yet (a CR at its very end waits for
// what follows it). The next LF found is kept, so that a file of CR line ends
// is not searched to its end for one at every line.
size_t LineReader::LineEnd(size_t& next) {
  const char* text = buffer_.data();
  const size_t size = buffer_.size();
  if (lf_ < scanned_ || lf_ > size) {
    const void* found = std::memchr(text + scanned_, '\n', size - scanned_);
    lf_ = found == nullptr ? size : static_cast<size_t>(static_cast<const char*>(found) - text);
  }
  const void* found = std::memchr(text + scanned_, '\r', lf_ - scanned_);
  if (found == nullptr) {
    if (lf_ < size) {
      next = lf_ + 1;
      return lf_;
    }
    scanned_ = size;
    return kNone;
  }
  const size_t cr = static_cast<size_t>(static_cast<const char*>(found) - text);
  size_t after = cr + 1;
  while (after < size && text[after] == '\r') ++after;
  if (after == size && !ended_) {
    scanned_ = cr;
    return kNone;
  }
  // CR LF and CR CR LF end one line; a CR before anything else ends one too.
  next = after < size && text[after] == '\n' ? after + 1 : cr + 1;
  return cr;
}

bool LineReader::Next(std::string_view& line) {
  if (again_) {
    again_ = false;
    line = last_;
    return true;
  }
  if (!begun_) Begin();
  for (;;) {
    size_t next = 0;
    size_t end = LineEnd(next);
    if (end == kNone && ended_) {
      if (pos_ == buffer_.size()) return false;
      end = next = buffer_.size();  // the last line has no line end
    }
    if (end != kNone) {
      const size_t keep = pos_ + kMaxLine;
      if (dropping_ && end > keep) {
        buffer_.erase(keep, end - keep);
        next -= end - keep;
        end = keep;
        lf_ = kNone;
      }
      dropping_ = false;
      line = last_ = std::string_view(buffer_).substr(pos_, end - pos_);
      // Files joined end to end keep the byte-order mark each began with.
      if (line.starts_with(kByteOrderMark)) line = last_ = line.substr(kByteOrderMark.size());
      pos_ = scanned_ = next;
      ++number_;
      return true;
    }
    if (scanned_ - pos_ > kMaxLine) {
      // The searched part holds no line end: what passes kMaxLine goes.
      dropping_ = true;
      buffer_.erase(pos_ + kMaxLine, scanned_ - pos_ - kMaxLine);
      scanned_ = pos_ + kMaxLine;
      lf_ = kNone;
    }
    Fill();
  }
}

}  // namespace korva
