// A file system that never answers for some files, as a hung network mount does: preloaded
// into the program, it makes open() of a name holding "held-by-test" block for good, after
// leaving the file NAME.opened beside it to say that the open was reached. Every other open
// goes through.
#undef _FORTIFY_SOURCE  // the fortified open() is an inline wrapper that cannot be replaced
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstring>
#include <string>

namespace {

using OpenFunction = int (*)(const char*, int, ...);

int Open(const char* symbol, const char* path, int flags, int mode) {
  const auto real = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, symbol));
  if (path && std::strstr(path, "held-by-test") && !std::strstr(path, ".opened")) {
    const std::string reached = std::string(path) + ".opened";
    const int fd = real(reached.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) close(fd);
    for (;;) pause();
  }
  return real(path, flags, mode);
}

int ModeOf(int flags, va_list& args) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, int) : 0;
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int mode = ModeOf(flags, args);
  va_end(args);
  return Open("open", path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int mode = ModeOf(flags, args);
  va_end(args);
  return Open("open64", path, flags, mode);
}
