// md5_bench FILE: prints the MD5 of FILE as md5sum does, reading it in 1 MiB
// pieces, so the two can be timed on the same file.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "core/md5.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: md5_bench FILE\n");
    return 2;
  }
  const int fd = ::open(argv[1], O_RDONLY);
  if (fd < 0) {
    std::perror(argv[1]);
    return 1;
  }
  std::vector<unsigned char> buffer(1 << 20);
  zandor::TMD5Context context;
  zandor::MD5Init(context);
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0) {
      std::perror(argv[1]);
      return 1;
    }
    if (got == 0) break;
    zandor::MD5Update(context, buffer.data(), static_cast<std::size_t>(got));
  }
  ::close(fd);
  zandor::TMD5Digest digest;
  zandor::MD5Final(digest, context);
  std::printf("%s  %s\n", zandor::MD5ToHex(digest).c_str(), argv[1]);
  return 0;
}
