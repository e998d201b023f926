#include "plugin/cache_key.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/fd_read.h"
#include "plugin/cache_file.h"
#include "plugin/plugin_error.h"

// The plain SHA-256 functions, as for module ids: no provider machinery.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

namespace wick {
namespace {

constexpr const char* kKeyFileName = "key";

// The key of an open file that only this user can read or change.
std::optional<CacheKey> read_own_key(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0 ||
      st.st_size != static_cast<off_t>(sizeof(CacheKey))) {
    return std::nullopt;
  }
  CacheKey key{};
  const Result<std::size_t> read = read_up_to(fd, reinterpret_cast<char*>(key.data()), key.size());
  if (!read || *read != key.size()) return std::nullopt;
  return key;
}

std::optional<CacheKey> read_key_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  auto key = read_own_key(fd);
  ::close(fd);
  return key;
}

std::optional<CacheKey> random_key() {
  CacheKey key{};
  std::size_t done = 0;
  while (done < key.size()) {
    const ssize_t n = ::getrandom(key.data() + done, key.size() - done, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    done += static_cast<std::size_t>(n);
  }
  return key;
}

}  // namespace

Result<CacheKey> cache_key(const std::filesystem::path& dir) {
  const std::filesystem::path path = dir / kKeyFileName;
  if (auto key = read_key_file(path)) return *key;
  auto fail = [](const std::filesystem::path& file, int errno_value) {
    return plugin_error(PluginError::cache(file, std::error_code(errno_value, std::generic_category())));
  };
  auto fresh = random_key();
  if (!fresh) return fail(path, errno);
  // Written under a temporary name and renamed, so that two processes
  // making a key at once end with one key on disk; the loser of the race
  // reads the winner's.
  const std::filesystem::path temp = dir / cache_temp_name();
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return fail(temp, errno);
  const bool written =
      ::write(fd, fresh->data(), fresh->size()) == static_cast<ssize_t>(fresh->size()) && ::fchmod(fd, 0600) == 0;
  const int write_errno = errno;
  ::close(fd);
  if (!written) {
    ::unlink(temp.c_str());
    return fail(temp, write_errno != 0 ? write_errno : EIO);
  }
  // Of two writers at once the later rename wins, and both then use the
  // key on disk.
  if (const int e = rename_into_cache(temp, path); e != 0) {
    ::unlink(temp.c_str());
    return fail(path, e);
  }
  if (auto key = read_key_file(path)) return *key;
  return fail(path, EACCES);
}

std::array<std::uint8_t, 32> cache_signature(const CacheKey& key, std::span<const std::uint8_t> message) {
  constexpr std::size_t kBlock = 64;
  std::uint8_t inner_pad[kBlock];
  std::uint8_t outer_pad[kBlock];
  std::memset(inner_pad, 0x36, kBlock);
  std::memset(outer_pad, 0x5c, kBlock);
  for (std::size_t i = 0; i < key.size(); ++i) {
    inner_pad[i] ^= key[i];
    outer_pad[i] ^= key[i];
  }
  std::array<std::uint8_t, 32> inner{};
  SHA256_CTX context;
  SHA256_Init(&context);
  SHA256_Update(&context, inner_pad, kBlock);
  SHA256_Update(&context, message.data(), message.size());
  SHA256_Final(inner.data(), &context);
  std::array<std::uint8_t, 32> out{};
  SHA256_Init(&context);
  SHA256_Update(&context, outer_pad, kBlock);
  SHA256_Update(&context, inner.data(), inner.size());
  SHA256_Final(out.data(), &context);
  return out;
}

}  // namespace wick
