/*
 * Serves opens, reads and writes from strings held in a map, with open files living in a fixed set
 * of slots. Each open file works directly on its map entry, so two files open on one path see each
 * other's writes at once. Calls on files and the directory check go through next_fault, which
 * counts them, logs them and may supply an error to return. An open file holds a view of its key
 * and a reference to its entry, so that entry must stay in the map meanwhile.
 */
#include "support/memory_file_system.h"

#include <algorithm>
#include <new>

#include "support/system_codes.h"

namespace pixpage::testing {

MemoryFile::MemoryFile(MemoryFileSystem& owner, std::string_view path, MemoryEntry& entry,
                       platform::Access access)
    : owner_(owner), path_(path), entry_(entry), access_(access) {
  ++owner_.open_files;
}

MemoryFile::~MemoryFile() {
  // A file already closed has left the count, so its destruction must not lower it again.
  if (open_) --owner_.open_files;
}

platform::IoResult MemoryFile::read(std::span<char> buffer) {
  if (int err = owner_.next_fault(Call::kRead, path_, buffer.size())) return {0, err};
  if (access_ == platform::Access::kWriteOnly) return {0, code::kWrongAccess};
  // A seek may leave the position past the end; the min keeps the subtraction from wrapping. With
  // 10 bytes and position 15, left is 10 - 10 = 0 and the read reports end of file.
  const std::size_t left = entry_.bytes.size() - std::min(entry_.bytes.size(), position_);
  const std::size_t n = std::min({buffer.size(), left, owner_.max_read});
  std::copy_n(entry_.bytes.data() + position_, n, buffer.data());
  position_ += n;
  return {static_cast<std::int64_t>(n), 0};
}

platform::IoResult MemoryFile::read_at(std::span<char> buffer, std::int64_t offset) const {
  if (int err = owner_.next_fault(Call::kRead, path_, buffer.size(), offset)) return {0, err};
  if (access_ == platform::Access::kWriteOnly) return {0, code::kWrongAccess};
  const std::size_t at = std::min(entry_.bytes.size(), static_cast<std::size_t>(offset));
  const std::size_t n = std::min({buffer.size(), entry_.bytes.size() - at, owner_.max_read});
  std::copy_n(entry_.bytes.data() + at, n, buffer.data());
  return {static_cast<std::int64_t>(n), 0};
}

platform::IoResult MemoryFile::seek(std::int64_t offset, platform::Whence whence) {
  if (int err = owner_.next_fault(Call::kSeek, path_)) return {0, err};
  std::int64_t base = 0;
  if (whence == platform::Whence::kCurrent) base = static_cast<std::int64_t>(position_);
  if (whence == platform::Whence::kEnd) base = static_cast<std::int64_t>(entry_.bytes.size());
  // Only a target before the start is refused, and the position then stays put. In a 10-byte file,
  // -3 from the end gives 7, while -11 gives -1 and fails.
  if (base + offset < 0) return {0, code::kBadPosition};
  position_ = static_cast<std::size_t>(base + offset);
  return {base + offset, 0};
}

platform::IoResult MemoryFile::write_at(std::string_view data, std::int64_t offset) {
  if (int err = owner_.next_fault(Call::kWrite, path_, data.size(), offset)) return {0, err};
  if (access_ == platform::Access::kReadOnly) return {0, code::kWrongAccess};
  const auto at = static_cast<std::size_t>(offset);
  // With a limit of 100, 20 bytes at offset 90 find room for 10, and the result is 10 with no
  // error. At offset 120 room is 0 and nothing is stored.
  const std::size_t room = owner_.max_file_size - std::min(owner_.max_file_size, at);
  data = data.substr(0, room);
  // Writing past the end fills the gap with NUL bytes; a write cut to nothing does not grow the
  // file.
  if (!data.empty() && entry_.bytes.size() < at + data.size()) {
    try {
      entry_.bytes.resize(at + data.size());
    } catch (const std::bad_alloc&) {
      return {0, code::kDiskFull};  // the memory that stands for the disk is full
    }
  }
  std::copy(data.begin(), data.end(), entry_.bytes.begin() + static_cast<std::ptrdiff_t>(at));
  return {static_cast<std::int64_t>(data.size()), 0};
}

int MemoryFile::truncate() {
  if (int err = owner_.next_fault(Call::kTruncate, path_)) return err;
  if (access_ == platform::Access::kReadOnly) return code::kWrongAccess;
  entry_.bytes.clear();
  return 0;
}

int MemoryFile::flush() {
  return owner_.next_fault(Call::kFlush, path_);
}

int MemoryFile::close() {
  // The file counts as closed before a fault is asked for, so a close that reports an error still
  // frees its slot. A second close is logged but not subtracted again.
  if (open_) --owner_.open_files;
  open_ = false;
  return owner_.next_fault(Call::kClose, path_);
}

int MemoryFileSystem::next_fault(Call call, std::string_view path, std::size_t size,
                                 std::int64_t offset) {
  // Counting and logging come first, so the fault sees 1 for the first call and failed calls are
  // in the log too.
  ++calls;
  if (record_calls) log.push_back({call, std::string{path}, size, offset});
  return fault ? fault(call, calls) : 0;
}

std::vector<LoggedCall> MemoryFileSystem::calls_of(Call call, std::string_view path) const {
  std::vector<LoggedCall> found;
  for (const LoggedCall& logged : log) {
    if (logged.call == call && (path.empty() || logged.path == path)) found.push_back(logged);
  }
  return found;
}

platform::OpenResult MemoryFileSystem::open(std::string_view path, platform::Access access) {
  if (int err = next_fault(Call::kOpen, path)) return {nullptr, err};
  auto found = files.find(path);
  if (found == files.end()) return {nullptr, code::kNoSuchFile};
  MemoryEntry& entry = found->second;
  const bool wants_write = access != platform::Access::kReadOnly;
  const bool wants_read = access != platform::Access::kWriteOnly;
  if ((wants_write && !entry.writable) || (wants_read && !entry.readable))
    return {nullptr, code::kAccessDenied};
  // Passes the map's own key, not the caller's path, because the open file keeps only a view of
  // it.
  return open_entry(found->first, entry, access);
}

platform::OpenResult MemoryFileSystem::create(std::string_view path) {
  if (int err = next_fault(Call::kCreate, path)) return {nullptr, err};
  try {
    auto [where, made] = files.try_emplace(std::string{path});
    if (!made) return {nullptr, code::kFileExists};
    return open_entry(where->first, where->second, platform::Access::kReadWrite);
  } catch (const std::bad_alloc&) {
    return {nullptr, code::kNoMemory};
  }
}

platform::OpenResult MemoryFileSystem::open_or_create(std::string_view path) {
  if (int err = next_fault(Call::kOpenOrCreate, path)) return {nullptr, err};
  try {
    auto [where, made] = files.try_emplace(std::string{path});
    // A new entry is readable and writable by default, so only one that was already there can be
    // refused.
    if (!made && !(where->second.readable && where->second.writable)) {
      return {nullptr, code::kAccessDenied};
    }
    return open_entry(where->first, where->second, platform::Access::kReadWrite);
  } catch (const std::bad_alloc&) {
    return {nullptr, code::kNoMemory};
  }
}

std::string_view MemoryFileSystem::to_utf8(unsigned code_page, std::string_view bytes,
                                           std::span<char> out) const {
  std::string utf8;
  for (std::size_t at = 0; at < bytes.size();) {
    // A lead byte at the very end has no partner and is looked up alone.
    const std::size_t length =
        is_lead_byte(code_page, static_cast<unsigned char>(bytes[at])) && at + 1 < bytes.size() ? 2
                                                                                                : 1;
    // The table is asked before the ASCII rule, so a code page can give a byte below 0x80 another
    // character.
    const auto found = characters.find({code_page, std::string{bytes.substr(at, length)}});
    if (found != characters.end()) {
      utf8 += found->second;
    } else if (length == 1 && static_cast<unsigned char>(bytes[at]) < 0x80) {
      utf8 += bytes[at];
    } else {
      return {};  // no character of this code page
    }
    at += length;
  }
  // The result is all or nothing: out is written only once the whole name is converted and known
  // to fit.
  if (utf8.empty() || utf8.size() > out.size()) return {};
  return {out.data(), utf8.copy(out.data(), utf8.size())};
}

bool MemoryFileSystem::is_lead_byte(unsigned code_page, unsigned char byte) const {
  const auto found = lead_bytes.find(code_page);
  return found != lead_bytes.end() &&
         found->second.find(static_cast<char>(byte)) != std::string::npos;
}

bool MemoryFileSystem::names_a_file(std::string_view name) {
  // Recorded before the lookup, so names that are not found are listed as well.
  queried.emplace_back(name);
  return files.contains(name);
}

std::string_view MemoryFileSystem::current_folder(std::span<char> out) const {
  if (folder.size() > out.size()) return {};
  return {out.data(), folder.copy(out.data(), folder.size())};
}

int MemoryFileSystem::check_current_directory() {
  return next_fault(Call::kCheckDirectory);
}

platform::OpenResult MemoryFileSystem::open_entry(std::string_view path, MemoryEntry& entry,
                                                  platform::Access access) {
  for (std::optional<MemoryFile>& slot : slots_) {
    // Reusing a slot destroys the closed file in it, so a pointer to that file must not be used
    // after a later open: it may then refer to another file.
    if (!slot || !slot->is_open()) {
      slot.emplace(*this, path, entry, access);
      // Never reset, so write_standard_output keeps dropping bytes even after this file is closed.
      if (path == standard_output) opened_standard_output_ = true;
      return {&*slot, 0};
    }
  }
  return {nullptr, code::kTooManyOpenFiles};
}

}  // namespace pixpage::testing
