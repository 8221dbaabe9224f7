#include "generator/page_writer.h"

#include <algorithm>
#include <array>
#include <span>

#include "failure/translate.h"
#include "generator/page_format.h"

namespace pixpage {

namespace {

// Bytes of the page and of the list compared at a time.
constexpr std::size_t kCompareChunk = 512;

// Whether `page` may be `list` under another name: a second view of the same file through
// another mount or a mirror shows other device and inode numbers, but always the list's length
// and bytes. A page of that length whose bytes cannot be read, or are the list's, is taken to
// be the list; a page identical to the list holds nothing that emptying it could lose. Only as
// much is read as it takes to find a difference.
bool may_be_the_list(platform::File& page, const platform::File& list, std::int64_t list_length,
                     Step step) {
  const platform::IoResult length = page.seek(0, platform::Whence::kEnd);
  if (!length.ok()) raise_file_failure(FileCall::kSeek, length.error, step);
  if (length.value != list_length) return false;
  std::array<char, kCompareChunk> ours;
  std::array<char, kCompareChunk> theirs;
  for (std::int64_t at = 0; at < list_length;) {
    const platform::IoResult got = page.read_at(ours, at);
    if (!got.ok() || got.value == 0) return true;
    const auto n = static_cast<std::size_t>(got.value);
    const platform::IoResult listed = list.read_at(std::span(theirs).first(n), at);
    if (!listed.ok()) raise_file_failure(FileCall::kRead, listed.error, step);
    if (listed.value == 0) return true;
    const auto same = static_cast<std::size_t>(listed.value);
    if (!std::equal(ours.begin(), ours.begin() + static_cast<std::ptrdiff_t>(same),
                    theirs.begin())) {
      return false;
    }
    at += listed.value;
  }
  return true;
}

}  // namespace

// The page's open goes on by the kind of refusal that stopped it: a page that is missing is
// created; a creation that finds one there after all opens it through its name; a page that this
// run may not both read and write is opened with the access there is.
void PageWriter::open(platform::FileSystem& files, const platform::File* keep,
                      std::int64_t keep_length) {
  if (int err = files.check_current_directory()) {
    raise_file_failure(FileCall::kCurrentDirectory, err, Step::kOpenPage);
  }
  platform::OpenResult opened = files.open(kFileName, platform::Access::kReadWrite);
  const auto refused = [&opened](Refusal kind) {
    return !opened.file && refusal_of(opened.error) == kind;
  };
  bool created = false;
  if (refused(Refusal::kMissing)) {
    opened = files.create(kFileName);
    created = opened.file != nullptr;
    // The name is there after all: a page that another run made between the two calls, or a
    // symbolic link to a file not made yet, which is made where the link points, as a shell's >
    // makes it. A page this run may not write falls back below, as on the first open.
    const bool found_one = refused(Refusal::kExists);
    if (found_one) opened = files.open_or_create(kFileName);
    if (!opened.file && !(found_one && refused(Refusal::kAccessRefused))) {
      raise_file_failure(FileCall::kCreatePage, opened.error, Step::kOpenPage);
    }
  }
  // A page that can only be read fails at its first block and is left as it was.
  bool writable = true;
  if (refused(Refusal::kAccessRefused)) {
    opened = files.open(kFileName, platform::Access::kWriteOnly);
  }
  if (refused(Refusal::kAccessRefused)) {
    opened = files.open(kFileName, platform::Access::kReadOnly);
    writable = false;
  }
  if (!opened.file) {
    raise_file_failure(FileCall::kOpenPage, opened.error, Step::kOpenPage);
  }
  file_ = opened.file;
  position_ = 1;
  paths_ = {files.has_windows_paths(), {}};
  if (paths_.windows) paths_.root = root_of_folder(files.current_folder(folder_));
  // A page just created is empty and new; one that can only be read is never changed.
  if (!created && writable) {
    if (keep != nullptr && may_be_the_list(*file_, *keep, keep_length, Step::kOpenPage)) {
      raise_failure(error::kPermissionDenied, Step::kOpenPage);
    }
    // The check and the emptying are made on the one open file, so that a name switched to
    // another file meanwhile changes nothing.
    if (int err = file_->truncate()) {
      raise_file_failure(FileCall::kEmptyPage, err, Step::kOpenPage);
    }
  }
}

// Every block of the page passes here, so it is built into the loop that makes them.
inline void PageWriter::write_block(std::string_view block, Step step) {
  if (position_ < 1) raise_failure(error::kBadRecordNumber, step);
  const platform::IoResult wrote = file_->write_at(block, position_ - 1);
  if (!wrote.ok() || static_cast<std::size_t>(wrote.value) < block.size()) {
    raise_write_failure(wrote, step);
  }
  position_ += wrote.value;
}

void PageWriter::raise_write_failure(const platform::IoResult& wrote, Step step) {
  // A call that stored less than the block made no progress.
  const error::Number code =
      wrote.ok() ? error::kDiskFull : translate_file_call_error(FileCall::kWrite, wrote.error);
  // A full disk closes the page before the report, whether the system stored part of the block
  // or refused it.
  if (code == error::kDiskFull) close_quietly();
  raise_failure(code, step);
}

void PageWriter::write_entry(std::string_view name, const LeadBytes& lead_bytes) {
  const std::string_view block = build_entry_block(block_, name, paths_, lead_bytes, scans_);
  if (block.empty()) raise_failure(error::kIllegalFunctionCall, Step::kWriteEntry);
  write_block(block, Step::kWriteEntry);
}

void PageWriter::write_footer(const std::optional<platform::Date>& date) {
  const std::string_view block = date ? build_footer_block(block_, *date) : std::string_view{};
  if (block.empty()) raise_failure(error::kOverflow, Step::kWriteFooter);
  write_block(block, Step::kWriteFooter);
}

void PageWriter::flush() {
  if (int err = file_->flush()) raise_file_failure(FileCall::kFlush, err, Step::kClosePage);
}

void PageWriter::close() {
  const int err = file_->close();
  file_ = nullptr;
  if (err) raise_file_failure(FileCall::kClose, err, Step::kClosePage);
}

void PageWriter::close_quietly() {
  if (file_) file_->close();
  file_ = nullptr;
}

}  // namespace pixpage
