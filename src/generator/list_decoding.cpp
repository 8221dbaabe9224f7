#include "generator/list_decoding.h"

#include <cstring>
#include <string_view>

#include "failure/translate.h"

namespace pixpage {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

// What an unpaired surrogate and a last odd byte become: no file is named by them, and a
// replacement character keeps the rest of the name as it stands.
constexpr std::uint32_t kReplacement = 0xFFFD;

// Whether `head` is all of `mark`'s first bytes that it can hold: then more of the file has to
// be seen before the mark is known.
bool may_begin(std::string_view head, std::string_view mark) {
  return head.size() < mark.size() && mark.starts_with(head);
}

char* put_utf8(char* at, std::uint32_t code) {
  const auto byte = [](std::uint32_t value) { return static_cast<char>(value); };
  if (code < 0x80) {
    *at++ = byte(code);
  } else if (code < 0x800) {
    *at++ = byte(0xC0 | code >> 6);
    *at++ = byte(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    *at++ = byte(0xE0 | code >> 12);
    *at++ = byte(0x80 | (code >> 6 & 0x3F));
    *at++ = byte(0x80 | (code & 0x3F));
  } else {
    *at++ = byte(0xF0 | code >> 18);
    *at++ = byte(0x80 | (code >> 12 & 0x3F));
    *at++ = byte(0x80 | (code >> 6 & 0x3F));
    *at++ = byte(0x80 | (code & 0x3F));
  }
  return at;
}

}  // namespace

void ListDecoding::reset() {
  form_ = Form::kUnknown;
  ended_ = false;
  carried_ = 0;
  high_ = 0;
}

std::size_t ListDecoding::read(platform::File& file, std::span<char> into, Step step) {
  const platform::IoResult got = file.read(into.first(kBlockSize));
  if (!got.ok()) raise_file_failure(FileCall::kRead, got.error, step);
  if (got.value == 0) ended_ = true;
  return static_cast<std::size_t>(got.value);
}

std::size_t ListDecoding::fill(platform::File& file, std::span<char, kMostBytes> out, Step step) {
  if (form_ == Form::kBytes) return ended_ ? 0 : read(file, out, step);
  if (form_ == Form::kUnknown) {
    const std::size_t head = fill_head(file, out, step);
    if (form_ == Form::kBytes) return head;
    if (const std::size_t n = decode(carried_, out.data()); n != 0) return n;
  }
  // A block may give no character yet (one byte of a unit, a high surrogate): read on.
  for (;;) {
    if (ended_) return finish(out.data());
    const std::size_t got = read(file, std::span{units_}.subspan(carried_), step);
    if (got == 0) return finish(out.data());
    if (const std::size_t n = decode(carried_ + got, out.data()); n != 0) return n;
  }
}

std::size_t ListDecoding::fill_head(platform::File& file, std::span<char, kMostBytes> out,
                                    Step step) {
  // A short read may leave a mark cut; the block's room holds the reads until it is whole.
  std::size_t size = 0;
  std::string_view head;
  do {
    size += read(file, std::span{out}.subspan(size), step);
    head = {out.data(), size};
  } while (!ended_ && (may_begin(head, kUtf8Mark) || may_begin(head, kUtf16LeMark) ||
                       may_begin(head, kUtf16BeMark)));
  form_ = head.starts_with(kUtf16LeMark)   ? Form::kUtf16Le
          : head.starts_with(kUtf16BeMark) ? Form::kUtf16Be
                                           : Form::kBytes;
  if (form_ == Form::kBytes) {
    if (!head.starts_with(kUtf8Mark)) return size;
    std::memmove(out.data(), out.data() + kUtf8Mark.size(), size - kUtf8Mark.size());
    // A list of the mark alone reads on, to its end.
    const std::size_t rest = size - kUtf8Mark.size();
    return rest != 0 || ended_ ? rest : read(file, out, step);
  }
  // The units after the mark, to be decoded as the next blocks are.
  carried_ = size - kUtf16LeMark.size();
  std::memcpy(units_.data(), out.data() + kUtf16LeMark.size(), carried_);
  return 0;
}

std::size_t ListDecoding::decode(std::size_t size, char* out) {
  char* at = out;
  const auto* bytes = reinterpret_cast<const unsigned char*>(units_.data());
  const bool big_endian = form_ == Form::kUtf16Be;
  std::size_t i = 0;
  for (; i + 1 < size; i += 2) {
    const unsigned first = bytes[i];
    const unsigned second = bytes[i + 1];
    const std::uint32_t unit = big_endian ? (first << 8 | second) : (second << 8 | first);
    if (high_ != 0) {
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        at = put_utf8(at, 0x10000 + ((high_ - 0xD800) << 10) + (unit - 0xDC00));
        high_ = 0;
        continue;
      }
      at = put_utf8(at, kReplacement);
      high_ = 0;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      high_ = unit;
    } else {
      at = put_utf8(at, unit >= 0xDC00 && unit <= 0xDFFF ? kReplacement : unit);
    }
  }
  carried_ = size - i;
  if (carried_ != 0) units_[0] = units_[i];
  return static_cast<std::size_t>(at - out);
}

std::size_t ListDecoding::finish(char* out) {
  char* at = out;
  if (high_ != 0) at = put_utf8(at, kReplacement);
  if (carried_ != 0) at = put_utf8(at, kReplacement);
  high_ = 0;
  carried_ = 0;
  return static_cast<std::size_t>(at - out);
}

}  // namespace pixpage
