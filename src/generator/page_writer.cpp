#include "generator/page_writer.h"

#include "failure/translate.h"
#include "generator/page_format.h"

namespace pixpage {

void PageWriter::open(platform::FileSystem& files, const platform::File* keep) {
  if (int err = files.check_current_directory()) {
    raise_file_failure(FileCall::kCurrentDirectory, err, Step::kOpenPage);
  }
  // Emptying the page would destroy the list it is about to be made from.
  if (keep != nullptr && files.is_same_file(*keep, kFileName)) {
    raise_failure(error::kPermissionDenied, Step::kOpenPage);
  }
  platform::OpenResult opened = files.open(kFileName, platform::Access::kReadWrite);
  if (!opened.file && page_open_creates(opened.error)) {
    opened = files.create(kFileName);
    if (!opened.file) {
      raise_file_failure(FileCall::kCreatePage, opened.error, Step::kOpenPage);
    }
  }
  // A page we may not both read and write is still opened with what access we have; a page
  // that can only be read then fails at its first block and is left as it was.
  if (!opened.file && page_open_falls_back(opened.error)) {
    opened = files.open(kFileName, platform::Access::kWriteOnly);
  }
  if (!opened.file && page_open_falls_back(opened.error)) {
    opened = files.open(kFileName, platform::Access::kReadOnly);
  }
  if (!opened.file) {
    raise_file_failure(FileCall::kOpenPage, opened.error, Step::kOpenPage);
  }
  file_ = opened.file;
  position_ = 1;
}

void PageWriter::write_entry(std::string_view name) {
  const std::string_view block = build_entry_block(block_, name);
  if (block.empty()) raise_failure(error::kIllegalFunctionCall, Step::kWriteEntry);
  write_block(block, Step::kWriteEntry);
}

void PageWriter::write_footer(const platform::Date& date) {
  write_block(build_footer_block(block_, date), Step::kWriteFooter);
}

void PageWriter::write_block(std::string_view block, Step step) {
  if (position_ < 1) raise_failure(error::kBadRecordNumber, step);
  const platform::IoResult wrote = file_->write_at(block, position_ - 1);
  std::uint16_t code = 0;
  if (!wrote.ok()) {
    code = translate_file_call_error(FileCall::kWrite, wrote.error);
  } else if (static_cast<std::size_t>(wrote.value) < block.size()) {
    code = error::kDiskFull;  // a write that made no progress
  }
  if (code != 0) {
    // A full disk closes the page before the report, whether the system stored part of the
    // block or refused it.
    if (code == error::kDiskFull) release();
    raise_failure(code, step);
  }
  position_ += wrote.value;
}

void PageWriter::close() {
  const int err = file_->close();
  file_ = nullptr;
  if (err) raise_file_failure(FileCall::kClose, err, Step::kClosePage);
}

void PageWriter::release() {
  if (file_) file_->close();
  file_ = nullptr;
}

}  // namespace pixpage
