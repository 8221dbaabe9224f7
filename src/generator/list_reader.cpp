#include "generator/list_reader.h"

#include <cstring>

#include "failure/translate.h"

namespace pixpage {
namespace {

// Reading a name is one walk over its bytes through the grid of moves below: each byte, by its
// kind and where the walk stands, is skipped, kept for the name, or ends the name. Every rule of
// the list is a cell of the grid; what the walk keeps is then trimmed (below).

// The columns of the grid, in its order.
enum class Kind : unsigned char {
  kEndOfData,
  kCarriageReturn,
  kLineFeed,
  kComma,
  kQuote,
  kNul,
  kSpace,
  kOther,  // tabs included
};
constexpr std::size_t kKinds = 8;

// The rows of the grid, in its order.
enum class State : unsigned char {
  kBeforeName,
  kUnquoted,
  kLineFeeds,  // after a line feed inside an unquoted name
  kQuoted,
  kAfterQuote,
  kLineEnd,  // after the carriage return that ended a name
};
constexpr std::size_t kStates = 6;

enum class Act : unsigned char {
  kSkip,
  kKeep,       // the byte, and the bytes after it that the state keeps too, go to the name
  kEnd,        // the name ends; the byte is consumed
  kEndBefore,  // the name ends; the byte is put back and begins what follows
  kNoName,     // end of data before any byte but spaces
};

struct Move {
  Act act;
  State next;
};

// The kind of each byte, and of kEndOfData after them.
constexpr std::array<Kind, 257> kKindOf = [] {
  std::array<Kind, 257> kinds{};
  kinds.fill(Kind::kOther);
  kinds['\r'] = Kind::kCarriageReturn;
  kinds['\n'] = Kind::kLineFeed;
  kinds[','] = Kind::kComma;
  kinds['"'] = Kind::kQuote;
  kinds['\0'] = Kind::kNul;
  kinds[' '] = Kind::kSpace;
  kinds[ListReader::kEndOfData] = Kind::kEndOfData;
  return kinds;
}();

// A byte skipped, or kept for the name, and the state the walk goes on in.
constexpr Move skip(State next) {
  return {Act::kSkip, next};
}
constexpr Move keep(State next) {
  return {Act::kKeep, next};
}
// A name that ends leaves the walk; the next one begins before a name.
constexpr Move kEnds{Act::kEnd, State::kBeforeName};
constexpr Move kEndsBefore{Act::kEndBefore, State::kBeforeName};
constexpr Move kNoName{Act::kNoName, State::kBeforeName};

struct Row {
  State state;  // which row this is, checked below
  std::array<Move, kKinds> on;
};

// A row a state, a column a kind:
// - before a name spaces are skipped; the first other byte begins an unquoted name, or a quoted
//   one when it is a double quote, which is then the first byte of the raw name;
// - an unquoted name ends at a carriage return (with one line feed right after it), a comma or
//   the end of data; a NUL is dropped, and so is a line feed, with the line feeds right after
//   it and one carriage return after them;
// - a quoted name ends at its closing quote or the end of data; a NUL is dropped;
// - after the closing quote spaces are skipped; a comma or the end of data ends the read, a
//   carriage return is a line end, and any other byte begins the next name;
// - one line feed right after the carriage return that ended a name belongs to it.
constexpr std::array<Row, kStates> kGrid = [] {
  using enum State;
  // clang-format off
  return std::array<Row, kStates>{{
    //             end of data  carriage return  line feed         comma          quote              NUL              space              other
    {kBeforeName, {kNoName,     skip(kLineEnd),  skip(kLineFeeds), kEnds,         keep(kQuoted),     skip(kUnquoted), skip(kBeforeName), keep(kUnquoted)}},
    {kUnquoted,   {kEnds,       skip(kLineEnd),  skip(kLineFeeds), kEnds,         keep(kUnquoted),   skip(kUnquoted), keep(kUnquoted),   keep(kUnquoted)}},
    {kLineFeeds,  {kEnds,       skip(kUnquoted), skip(kLineFeeds), kEnds,         keep(kUnquoted),   skip(kUnquoted), keep(kUnquoted),   keep(kUnquoted)}},
    {kQuoted,     {kEnds,       keep(kQuoted),   keep(kQuoted),    keep(kQuoted), skip(kAfterQuote), skip(kQuoted),   keep(kQuoted),     keep(kQuoted)}},
    {kAfterQuote, {kEnds,       skip(kLineEnd),  kEndsBefore,      kEnds,         kEndsBefore,       kEndsBefore,     skip(kAfterQuote), kEndsBefore}},
    {kLineEnd,    {kEnds,       kEndsBefore,     kEnds,            kEndsBefore,   kEndsBefore,       kEndsBefore,     kEndsBefore,       kEndsBefore}},
  }};
  // clang-format on
}();

constexpr bool rows_in_state_order() {
  for (std::size_t state = 0; state < kStates; ++state) {
    if (static_cast<std::size_t>(kGrid[state].state) != state) return false;
  }
  return true;
}
static_assert(rows_in_state_order());

// The grid spread over the bytes, each byte's column for each state, so that the walk finds a
// move in one step rather than through the byte's kind. (A row is 512 moves long, so that it is
// found with a shift.)
using Moves = std::array<std::array<Move, 512>, kStates>;
constexpr Moves kMoves = [] {
  Moves moves{};
  for (std::size_t state = 0; state < kStates; ++state) {
    for (std::size_t byte = 0; byte < 257; ++byte) {
      moves[state][byte] = kGrid[state].on[static_cast<std::size_t>(kKindOf[byte])];
    }
  }
  return moves;
}();

constexpr Move move_of(State state, unsigned byte) {
  return kMoves[static_cast<std::size_t>(state)][byte];
}

// Where a state keeps bytes, the run it keeps at once stops at every byte that does something
// else there and at the end-of-file mark: in an unquoted name at every control byte and the
// comma, which is quicker to test than the five bytes that matter, and is the same for the rare
// tab. After the run, the bytes that most often come there end the name without more steps of
// the walk: a line end after an unquoted name, a comma after a quoted one.
struct UnquotedRun {
  static constexpr State kState = State::kUnquoted;
  using Stops = ByteRanges<AlsoIn::kNone, ByteRange{0x00, 0x1F}, ByteRange{',', ','}>;
  static constexpr std::string_view kUsualEnd = "\r\n";
};
struct QuotedRun {
  static constexpr State kState = State::kQuoted;
  using Stops = ByteSet<AlsoIn::kNone, '"', '\0', 0x1A>;
  static constexpr std::string_view kUsualEnd = "\",";
};

// Whether a run stops at every byte where the grid does other than keep in its state, and its
// usual end is what the walk from there skips up to a byte that ends the name.
template <typename Run>
constexpr bool run_as_the_grid_says() {
  for (unsigned byte = 0; byte < 256; ++byte) {
    const Move move = move_of(Run::kState, byte);
    const bool kept = move.act == Act::kKeep && move.next == Run::kState;
    if (!kept && !Run::Stops::table[static_cast<std::size_t>(byte)]) return false;
  }
  if (!Run::Stops::table[0x1A]) return false;
  State state = Run::kState;
  for (std::size_t i = 0; i < Run::kUsualEnd.size(); ++i) {
    const auto byte = static_cast<unsigned char>(Run::kUsualEnd[i]);
    const Move move = move_of(state, byte);
    const bool last = i + 1 == Run::kUsualEnd.size();
    if (byte == 0x1A || move.act != (last ? Act::kEnd : Act::kSkip)) return false;
    state = move.next;
  }
  return !Run::kUsualEnd.empty();
}
static_assert(run_as_the_grid_says<UnquotedRun>());
static_assert(run_as_the_grid_says<QuotedRun>());

// A name read in the quoted state begins with the quote that led there, and no move of the states
// that follow keeps another, so that trimming such a name takes off that quote alone.
constexpr bool quoted_names_keep_one_quote() {
  std::array<bool, kStates> after_quote{};
  after_quote[static_cast<std::size_t>(State::kQuoted)] = true;
  for (std::size_t round = 0; round < kStates; ++round) {
    for (std::size_t state = 0; state < kStates; ++state) {
      for (unsigned byte = 0; byte <= ListReader::kEndOfData; ++byte) {
        const Move move = move_of(static_cast<State>(state), byte);
        const bool goes_on = move.act == Act::kSkip || move.act == Act::kKeep;
        const bool enters = move.act == Act::kKeep && move.next == State::kQuoted;
        if (enters && !after_quote[state] && byte != '"') return false;
        if (after_quote[state] && goes_on) after_quote[static_cast<std::size_t>(move.next)] = true;
      }
    }
  }
  for (std::size_t state = 0; state < kStates; ++state) {
    if (after_quote[state] && move_of(static_cast<State>(state), '"').act == Act::kKeep) {
      return false;
    }
  }
  return true;
}
static_assert(quoted_names_keep_one_quote());
static_assert(UnquotedRun::kUsualEnd.size() <= ListReader::kLookAhead &&
              QuotedRun::kUsualEnd.size() <= ListReader::kLookAhead);

// Blanks and tabs in front are passed over; a double quote then opens the part that is the name,
// up to the next one. Otherwise the spaces at the end are taken off, but not the tabs.
constexpr bool passed_over_in_front(char byte) {
  return byte == ' ' || byte == '\t';
}
constexpr char kOpeningQuote = '"';
constexpr char kTakenOffAtTheEnd = ' ';

// The first bytes that the trimming looks past, so that a name that begins with none of them and
// does not end in a space is as it stands, in two tests.
constexpr std::array<bool, 256> kTrimmedInFront = [] {
  std::array<bool, 256> in{};
  for (std::size_t byte = 0; byte < 256; ++byte) {
    const auto c = static_cast<char>(byte);
    in[byte] = passed_over_in_front(c) || c == kOpeningQuote;
  }
  return in;
}();

constexpr bool needs_trimming(std::string_view raw) {
  return !raw.empty() && (kTrimmedInFront[static_cast<unsigned char>(raw.front())] ||
                          raw.back() == kTakenOffAtTheEnd);
}

// Out of the usual path, which needs_trimming() keeps short.
[[gnu::noinline]] std::string_view trimmed(std::string_view raw) {
  while (!raw.empty() && passed_over_in_front(raw.front())) raw.remove_prefix(1);
  if (!raw.empty() && raw.front() == kOpeningQuote) {
    raw.remove_prefix(1);
    return raw.substr(0, raw.find(kOpeningQuote));
  }
  while (!raw.empty() && raw.back() == kTakenOffAtTheEnd) raw.remove_suffix(1);
  return raw;
}

// Kept bytes that move to the front of the buffer before a read even where there is room after
// them.
constexpr std::size_t kFewKept = 128;

}  // namespace

void ListReader::open(platform::FileSystem& files) {
  if (int err = files.check_current_directory()) {
    raise_file_failure(FileCall::kCurrentDirectory, err, Step::kOpenList);
  }
  platform::OpenResult opened = files.open(kFileName, platform::Access::kReadOnly);
  if (!opened.file) {
    raise_file_failure(FileCall::kOpenList, opened.error, Step::kOpenList);
  }
  open(*opened.file);
}

void ListReader::open(platform::File& file) {
  file_ = &file;
  decoding_.reset();
  valid_ = next_ = 0;
  mark_the_end();
  end_seen_ = false;
  kept_begin_ = kept_end_ = 0;
}

std::int64_t ListReader::size() {
  const platform::IoResult here = file_->seek(0, platform::Whence::kCurrent);
  if (!here.ok()) raise_file_failure(FileCall::kSeek, here.error, Step::kListSize);
  const platform::IoResult end = file_->seek(0, platform::Whence::kEnd);
  if (!end.ok()) raise_file_failure(FileCall::kSeek, end.error, Step::kListSize);
  const platform::IoResult back = file_->seek(here.value, platform::Whence::kStart);
  if (!back.ok()) raise_file_failure(FileCall::kSeek, back.error, Step::kListSize);
  return end.value;
}

unsigned ListReader::take_at_mark(Step step) {
  if (next_ == valid_) return refill_and_take(step);
  end_seen_ = true;
  return kEndOfData;
}

unsigned ListReader::refill_and_take(Step step) {
  if (end_seen_) return kEndOfData;
  make_room();
  const std::size_t got = decoding_.fill(
      *file_,
      std::span<char, ListDecoding::kMostBytes>{buffer_.data() + valid_, ListDecoding::kMostBytes},
      step);
  if (got == 0) {
    end_seen_ = true;
    return kEndOfData;
  }
  next_ = valid_;
  valid_ += got;
  mark_the_end();
  return take(step);
}

bool ListReader::at_end_of_buffer() {
  if (end_seen_) return true;
  if (take(Step::kListAtEnd) == kEndOfData) return true;
  put_back();
  return false;
}

template <typename Run>
bool ListReader::keep_run() {
  const std::size_t from = next_ - 1;
  next_ += Run::Stops::find(scans_, buffer_.data() + next_, valid_ - next_);
  keep(from, next_);
  constexpr std::string_view end = Run::kUsualEnd;
  // The marks after the bytes read end none of them.
  if (std::memcmp(buffer_.data() + next_, end.data(), end.size()) != 0) return false;
  next_ += end.size();
  return true;
}

void ListReader::keep(std::size_t from, std::size_t to) {
  if (kept_end_ == kept_begin_) {
    kept_begin_ = from;
  } else if (from != kept_end_) {
    // After a byte the walk dropped: the run is moved up to the bytes kept before it.
    std::memmove(buffer_.data() + kept_end_, buffer_.data() + from, to - from);
    to = kept_end_ + (to - from);
  }
  kept_end_ = to;
}

// The bytes kept stay where they are while a read fits after them, unless they are few (most
// reads end inside a short name): then they move to the front, where the buffer stays warm. A
// name that does not fit in the buffer is longer than the longest, which is checked here before
// the read.
void ListReader::make_room() {
  const std::size_t kept = kept_end_ - kept_begin_;
  if (kept > kMaxRawName) raise_failure(error::kIllegalFunctionCall, Step::kReadName);
  if (kept > kFewKept && buffer_.size() - valid_ >= ListDecoding::kMostBytes + kLookAhead) return;
  std::memmove(buffer_.data(), buffer_.data() + kept_begin_, kept);
  kept_begin_ = 0;
  kept_end_ = valid_ = next_ = kept;
  mark_the_end();
}

std::string_view ListReader::read_name() {
  State state = State::kBeforeName;
  for (;;) {
    // The bytes the walk skips, taken here with the position in hand, up to a move that does
    // more: take() in line.
    Move move;
    std::size_t next = next_;
    do {
      unsigned byte = static_cast<unsigned char>(buffer_[next]);
      if (byte != kEndOfFileMark) {
        ++next;
      } else {
        next_ = next;
        byte = take_at_mark(Step::kReadName);
        next = next_;
      }
      move = move_of(state, byte);
      state = move.next;
    } while (move.act == Act::kSkip);
    next_ = next;
    switch (move.act) {
      case Act::kSkip:
        break;
      case Act::kKeep:
        if (state == State::kQuoted ? keep_run<QuotedRun>() : keep_run<UnquotedRun>()) {
          return finish_name(state == State::kQuoted);
        }
        break;
      case Act::kEndBefore:
        put_back();
        [[fallthrough]];
      case Act::kEnd:
        return finish_name(false);
      case Act::kNoName:
        raise_failure(error::kInputPastEnd, Step::kReadName);
    }
  }
}

std::string_view ListReader::finish_name(bool quoted) {
  std::string_view raw{buffer_.data() + kept_begin_, kept_end_ - kept_begin_};
  if (raw.size() > kMaxRawName) raise_failure(error::kIllegalFunctionCall, Step::kReadName);
  // The next name begins with nothing kept.
  kept_begin_ = kept_end_ = 0;
  if (quoted) {
    raw.remove_prefix(1);
    return raw;
  }
  return needs_trimming(raw) ? trimmed(raw) : raw;
}

void ListReader::close() {
  const int err = file_->close();
  file_ = nullptr;
  if (err) raise_file_failure(FileCall::kClose, err, Step::kCloseList);
}

void ListReader::close_quietly() {
  if (file_) file_->close();
  file_ = nullptr;
}

}  // namespace pixpage
