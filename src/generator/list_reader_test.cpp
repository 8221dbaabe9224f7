#include "generator/list_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/list_cases.h"
#include "support/list_rules.h"
#include "support/memory_file_system.h"
#include "support/scan_forms.h"
#include "support/system_codes.h"

namespace pixpage {
namespace {

using namespace std::string_literals;
using testing::Call;
using testing::ListReading;
using testing::MemoryFileSystem;

using Names = std::vector<std::string>;

// How many bytes one read of the file system hands out at most: whole blocks, one byte at a
// time, and an odd size that puts block ends in the middle of separators.
constexpr std::size_t kReadSizes[] = {SIZE_MAX, 1, 7};

struct ListFixture {
  explicit ListFixture(const std::string& bytes, std::size_t max_read = SIZE_MAX,
                       ScanForm scans = kBaselineScanForm)
      : reader(scans) {
    fs.files["giffar.txt"].bytes = bytes;
    fs.max_read = max_read;
    reader.open(fs);
  }
  // Reads as the run does: the end test before every read, the first one included.
  Names read_all() {
    Names names;
    while (!reader.at_end()) names.emplace_back(reader.read_name());
    return names;
  }
  std::size_t reads() const { return fs.calls_of(Call::kRead).size(); }

  MemoryFileSystem fs;
  ListReader reader;
};

Failure expect_failure(ListReader& reader) {
  try {
    reader.read_name();
  } catch (const Failure& failure) {
    return failure;
  }
  // Records the failure without leaving the test; the caller then compares a default Failure with
  // what it expected.
  ADD_FAILURE() << "read_name did not fail";
  return {};
}

TEST(ListReader, DeliversTheNamesOfTheList) {
  for (const testing::ListCase& c : testing::list_cases()) {
    for (std::size_t max_read : kReadSizes) {
      SCOPED_TRACE(::testing::Message()
                   << ::testing::PrintToString(c.bytes) << " max_read " << max_read);
      ListFixture list(c.bytes, max_read);
      EXPECT_EQ(list.read_all(), c.names);
      EXPECT_TRUE(list.reader.at_end());  // and it stays at the end
    }
  }
}

TEST(ListReader, OnlySpacesLeftIsInputPastEnd) {
  for (const std::string& bytes : {"a.gif\r\n  "s, "     "s}) {
    for (std::size_t max_read : kReadSizes) {
      SCOPED_TRACE(::testing::Message() << ::testing::PrintToString(bytes) << " " << max_read);
      ListFixture list(bytes, max_read);
      // The first list has a name to get past before its trailing spaces are reached.
      if (bytes[0] == 'a') {
        ASSERT_FALSE(list.reader.at_end());
        EXPECT_EQ(list.reader.read_name(), "a.gif");
      }
      // The end test consumes nothing, so it cannot look past the spaces; only read_name finds
      // that no name follows them.
      ASSERT_FALSE(list.reader.at_end());  // spaces are data
      const Failure failure = expect_failure(list.reader);
      EXPECT_EQ(failure.code, error::kInputPastEnd);
      EXPECT_EQ(failure.step, Step::kReadName);
    }
  }
}

// The raw name counts what is collected before trimming: tabs in front, trailing spaces and a
// quoted name's opening quote, but not the spaces skipped before the name.
TEST(ListReader, RawNameOf32766BytesIsTheLongest) {
  const std::string longest(ListReader::kMaxRawName, 'n');
  struct LengthCase {
    std::string bytes;
    bool delivered;
    std::string name;
  };
  // The limit applies before trimming: 32766 bytes and one trailing space make 32767 and fail,
  // though the trimmed name would fit. An opening quote counts and a closing one does not, so a
  // quoted name may have 32765 bytes.
  const std::vector<LengthCase> cases = {
      {longest + "\r\n", true, longest},
      {longest, true, longest},
      {"   " + longest + "\r\n", true, longest},
      {"\"" + longest.substr(1) + "\"", true, longest.substr(1)},
      {longest + "n\r\n", false, ""},
      {longest + " \r\n", false, ""},
      {"\t" + longest + "\r\n", false, ""},
      {"\"" + longest + "\"", false, ""},
      {longest + "nnnnnnnn", false, ""},
  };
  for (const LengthCase& c : cases) {
    // In full blocks the longest name is 63 * 512 + 510 bytes, so the last piece moved fills the
    // raw name exactly; one more byte is refused at that move.
    for (std::size_t max_read : {SIZE_MAX, std::size_t{7}}) {
      SCOPED_TRACE(::testing::Message()
                   << "length " << c.bytes.size() << " starting " << static_cast<int>(c.bytes[0])
                   << " max_read " << max_read);
      ListFixture list(c.bytes, max_read);
      ASSERT_FALSE(list.reader.at_end());
      if (c.delivered) {
        EXPECT_EQ(list.reader.read_name(), c.name);
        EXPECT_TRUE(list.reader.at_end());
      } else {
        const Failure failure = expect_failure(list.reader);
        EXPECT_EQ(failure.code, error::kIllegalFunctionCall);
        EXPECT_EQ(failure.step, Step::kReadName);
      }
    }
  }
}

TEST(ListReader, SizeCountsEveryByteAndLeavesTheReadingWhereItWas) {
  for (std::size_t max_read : kReadSizes) {
    SCOPED_TRACE(max_read);
    ListFixture list("a,bb,ccc\r\n\x1A tail", max_read);
    // Ten bytes up to the line feed, the end-of-file mark and the five after it: the size ignores
    // where the names stop.
    EXPECT_EQ(list.reader.size(), 16);
    ASSERT_FALSE(list.reader.at_end());
    EXPECT_EQ(list.reader.read_name(), "a");
    const std::size_t reads = list.reads();
    EXPECT_EQ(list.reader.size(), 16);
    EXPECT_EQ(list.reads(), reads);  // positions only, no data
    EXPECT_EQ(list.read_all(), (Names{"bb", "ccc"}));
    // Still 16 after the reader has stopped at the mark.
    EXPECT_EQ(list.reader.size(), 16);
  }
}

TEST(ListReader, ReadsBlocksOf512BytesEachByteOnce) {
  std::string bytes;
  while (bytes.size() < 1300) bytes += "picture-" + std::to_string(bytes.size()) + ".gif\r\n";
  // Cut to a fixed length so that the list is 1300 bytes with its line end, which the block sizes
  // below add up to.
  bytes.resize(1298);
  bytes += "\r\n";
  ListFixture list(bytes);
  const Names names = list.read_all();
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), "picture-0.gif");

  const auto reads = list.fs.calls_of(Call::kRead);
  ASSERT_EQ(reads.size(), 4u);  // 512 + 512 + 276, then the read that finds the end
  for (const auto& read : reads) EXPECT_EQ(read.size, ListReader::kBlockSize);
  EXPECT_TRUE(list.fs.calls_of(Call::kSeek).empty());  // the file only ever moves forward
  EXPECT_TRUE(list.reader.at_end());
  EXPECT_EQ(list.reads(), 4u);  // the end, once seen, is not asked for again
}

TEST(ListReader, EndTestLooksOneByteAhead) {
  ListFixture list("ab,cd", 1);
  EXPECT_FALSE(list.reader.at_end());
  EXPECT_EQ(list.reads(), 1u);
  // The first call left next_ at 0 and valid_ at 1, so the waiting byte answers this one.
  EXPECT_FALSE(list.reader.at_end());
  EXPECT_EQ(list.reads(), 1u);  // the byte put back is not read again
  EXPECT_EQ(list.reader.read_name(), "ab");
  EXPECT_EQ(list.reads(), 3u);  // b and the comma
  EXPECT_FALSE(list.reader.at_end());
  EXPECT_EQ(list.reads(), 4u);
  EXPECT_EQ(list.reader.read_name(), "cd");
  EXPECT_EQ(list.reads(), 6u);  // d, then the read that finds the end
  EXPECT_TRUE(list.reader.at_end());
  EXPECT_EQ(list.reads(), 6u);
}

TEST(ListReader, NothingAfterTheEndOfFileMarkIsRead) {
  ListFixture list("a\r\n\x1A" + std::string(2000, 'z'));
  EXPECT_EQ(list.read_all(), Names{"a"});
  // The mark lies in the first block and is never stepped over, so every later end test meets it
  // again without a read.
  EXPECT_EQ(list.reads(), 1u);
  EXPECT_EQ(list.reader.size(), 2004);
}

// A failing read or position request is reported with the operation it failed in.
TEST(ListReader, FailureNamesTheOperation) {
  struct FaultCase {
    Call call;
    int nth;  // counted among the calls of that kind
    std::uint16_t code;
    Step step;
  };
  // Two bytes per read split the list into "ab", ",c" and "d". The end test makes the first read;
  // read_name makes the second while looking for the end of ab, and the third after taking c,
  // which was already buffered. Asking for the size makes three seeks: current position, end, and
  // back.
  const std::vector<FaultCase> cases = {
      {Call::kRead, 1, error::kPathFileAccess, Step::kListAtEnd},
      {Call::kRead, 2, error::kPathFileAccess, Step::kReadName},
      {Call::kRead, 3, error::kPathFileAccess, Step::kReadName},  // for the d of cd
      {Call::kSeek, 1, error::kBadRecordNumber, Step::kListSize},
      {Call::kSeek, 3, error::kBadRecordNumber, Step::kListSize},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.call) << " " << c.nth);
    MemoryFileSystem fs;
    fs.files["giffar.txt"].bytes = "ab,cd";
    fs.max_read = 2;
    int seen = 0;
    fs.fault = [&](Call call, int) {
      // The count goes up only for calls of the chosen kind, as && stops before it for others; 0
      // lets the call through.
      return call == c.call && ++seen == c.nth ? testing::code::kAccessDenied : 0;
    };
    ListReader reader;
    reader.open(fs);
    try {
      // Called before any name is read, so the seek faults strike here and the read faults in the
      // loop below.
      reader.size();
      while (!reader.at_end()) reader.read_name();
      ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
      // One system error gives different codes, depending on whether a read or a seek met it.
      EXPECT_EQ(failure.code, c.code);
      EXPECT_EQ(failure.step, c.step);
    }
    EXPECT_EQ(fs.files["giffar.txt"].bytes, "ab,cd");
  }
}

// Random lists, read by the reader and by the list rules taken step by step, give the same
// names, end the same way and make the same reads of the file. The lists are made of the bytes
// the rules speak of, ordinary ones and two high ones that begin no byte-order mark; a few hold
// a run of about 32,766 bytes. Each is read with one read size of the file system.
TEST(ListReader, ReadsAsTheListRulesSay) {
  static constexpr char kBytes[] = {'\r', '\n', ',', '"', '\0',   ' ',
                                    '\t', 'a',  'b', '.', '\x80', '\xE5'};
  constexpr int kLists = 2000;
  constexpr int kLongLists = 16;
  std::mt19937 random(27);  // the same lists on every run and every compiler
  const auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };

  for (int list = 0; list < kLists + kLongLists; ++list) {
    std::string bytes;
    const std::size_t size = below(1200);
    while (bytes.size() < size) {
      // The end-of-file mark is rare, so that most lists are read to their physical end.
      bytes += below(3000) == 0 ? '\x1A' : kBytes[below(sizeof kBytes)];
    }
    if (list >= kLists) {
      bytes.insert(below(bytes.size() + 1), ListReader::kMaxRawName - 8 + below(16), 'n');
    }
    const std::size_t read_sizes[] = {SIZE_MAX, 1, 7, 1 + below(ListReader::kBlockSize)};
    const std::size_t max_read = read_sizes[below(4)];
    SCOPED_TRACE(::testing::Message() << "list " << list << " max_read " << max_read << " "
                                      << (bytes.size() < 2000 ? ::testing::PrintToString(bytes)
                                                              : std::to_string(bytes.size())));

    MemoryFileSystem rules_fs;
    rules_fs.files["giffar.txt"].bytes = bytes;
    rules_fs.max_read = max_read;
    platform::OpenResult opened = rules_fs.open("giffar.txt", platform::Access::kReadOnly);
    ASSERT_NE(opened.file, nullptr);
    const ListReading by_rules = testing::read_by_the_list_rules(*opened.file);
    const auto rules_reads = rules_fs.calls_of(Call::kRead);
    opened.file->close();

    // In every form of the scans.
    for (const ScanForm form : testing::scan_forms_here()) {
      SCOPED_TRACE(scan_form_name(form));
      ListFixture list_read(bytes, max_read, form);
      ListReading by_reader;
      try {
        while (!list_read.reader.at_end()) {
          by_reader.names.emplace_back(list_read.reader.read_name());
        }
      } catch (const Failure& failure) {
        by_reader.error = failure.code;
      }
      EXPECT_EQ(by_reader.names, by_rules.names);
      EXPECT_EQ(by_reader.error, by_rules.error);
      const auto reads = list_read.fs.calls_of(Call::kRead);
      ASSERT_EQ(reads.size(), rules_reads.size());
      for (std::size_t i = 0; i < reads.size(); ++i) {
        EXPECT_EQ(reads[i].size, rules_reads[i].size) << "read " << i;
      }
    }
    if (::testing::Test::HasFailure()) break;  // one list tells the fault
  }
}

TEST(ListReader, ListFileIsOnlyReadAndClosed) {
  ListFixture list("a.gif\r\nb.gif\r\n");
  list.read_all();
  list.reader.close();
  EXPECT_EQ(list.fs.files["giffar.txt"].bytes, "a.gif\r\nb.gif\r\n");
  EXPECT_TRUE(list.fs.calls_of(Call::kWrite).empty());
  EXPECT_TRUE(list.fs.calls_of(Call::kCreate).empty());
  EXPECT_EQ(list.fs.open_files, 0);
}

}  // namespace
}  // namespace pixpage
