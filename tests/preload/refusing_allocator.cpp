// A preloaded allocator that refuses the k-th allocation of a process, once or from then on,
// for running the built tool with memory running out at every point of its life: in the
// loader, in the C and C++ runtimes' start-up, and in the run. Set by the environment:
//   REFUSED_ALLOCATION=k       the allocation to refuse (counted from 1 over the whole process)
//   REFUSE_FROM_THEN_ON=1      refuse every later one too
//   REFUSAL_NOTE=path          a file that gets "refused" written into it when a refusal is made,
//                              so that a test knows the k-th allocation was reached
// Every allocation function of the C library goes through here; nothing here allocates.
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* old, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* memory);
}

namespace {

long allocations = 0;
long refused_at = 0;  // 0 until the environment has been read; -1 when nothing is refused
bool from_then_on = false;
const char* note = nullptr;

void read_environment() {
  if (refused_at != 0) return;
  const char* at = std::getenv("REFUSED_ALLOCATION");
  if (at == nullptr) {
    // The environment may not be set up yet this early; ask again next time.
    if (environ == nullptr) return;
    refused_at = -1;
    return;
  }
  refused_at = std::strtol(at, nullptr, 10);
  if (refused_at <= 0) refused_at = -1;
  const char* from = std::getenv("REFUSE_FROM_THEN_ON");
  from_then_on = from != nullptr && from[0] == '1';
  note = std::getenv("REFUSAL_NOTE");
}

bool refuse() {
  read_environment();
  const long n = ++allocations;
  if (refused_at <= 0 || !(n == refused_at || (from_then_on && n > refused_at))) return false;
  if (note != nullptr && n == refused_at) {
    const int fd = ::open(note, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
      (void)!::write(fd, "refused\n", 8);
      ::close(fd);
    }
  }
  errno = ENOMEM;
  return true;
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) {
  return refuse() ? nullptr : __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
  return refuse() ? nullptr : __libc_calloc(count, size);
}

void* realloc(void* old, std::size_t size) {
  return refuse() ? nullptr : __libc_realloc(old, size);
}

void* memalign(std::size_t alignment, std::size_t size) {
  return refuse() ? nullptr : __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
  return memalign(alignment, size);
}

int posix_memalign(void** memory, std::size_t alignment, std::size_t size) {
  void* const got = memalign(alignment, size);
  if (got == nullptr) return ENOMEM;
  *memory = got;
  return 0;
}

void* valloc(std::size_t size) {
  return memalign(static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)), size);
}

void free(void* memory) {
  __libc_free(memory);
}

}  // extern "C"
