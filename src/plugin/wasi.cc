/*
 * Carries out a module's WASI preview 1 calls against in-memory streams, a wall clock fixed at
 * construction and a repeating byte sequence. check_wasi_imports compares a module's imports with
 * kFunctions, the table that ties a name and signature to its handler. A handler gets its
 * arguments as 64-bit slots, reaches guest memory through Mem and returns an errno, or kWasiUnwind
 * to end the run. State that outlives a call, such as open descriptors, the stdin position and the
 * output pipes, sits in the WasiContext. After an unwind, exit_code or interrupted in that context
 * tells the cause.
 */
#include "plugin/wasi.h"

#include <algorithm>
#include <cstring>

namespace wick {

// A context starts reading at index 0, so changing a byte here changes what random_get gives in
// every run.
const std::array<std::uint8_t, 32> kSandboxRandomBytes = {
    0x67, 0x6c, 0x69, 0x6d, 0x6d, 0x65, 0x72, 0x77, 0x69, 0x63, 0x6b, 0x2d, 0x73, 0x61, 0x6e, 0x64,
    0x9e, 0x37, 0x79, 0xb9, 0x7f, 0x4a, 0x7c, 0x15, 0xf3, 0x9c, 0xc0, 0x60, 0x5c, 0xed, 0xc8, 0x34};

std::size_t OutputPipe::write(std::string_view bytes) {
  // Clipping to room() keeps data_.size() at or below capacity_, which in turn keeps the
  // subtraction in room() from wrapping. A full pipe gives n = 0 and the append does nothing.
  const std::size_t n = std::min(bytes.size(), room());
  // Past 64 KiB the rest of the capacity is reserved at once rather than
  // copied over at every doubling.
  if (data_.size() + n > data_.capacity() && data_.size() + n > 65'536) data_.reserve(capacity_);
  data_.append(bytes.data(), n);
  return n;
}

WasiContext::WasiContext(std::string stdin_data, std::size_t stdout_capacity, EpochDuration wall_clock,
                         std::function<bool(std::chrono::nanoseconds)> sleep_fn)
    : stdin_bytes(std::move(stdin_data)),
      sleep(std::move(sleep_fn)),
      stdout_(stdout_capacity),
      stderr_(kStderrCapacity) {
  // Nanoseconds since 1970 fit 64 bits until the year 2554.
  if (wall_clock.seconds > (UINT64_MAX - wall_clock.nanos) / 1'000'000'000) {
    // The division tests the limit without computing a product that could wrap. With 18446744073
    // seconds, 709551615 nanoseconds still fit and one more does not. wall_clock_ns then stays 0,
    // and clock_time_get answers kOverflow instead of reading it.
    wall_clock_overflow = true;
  } else {
    wall_clock_ns = wall_clock.seconds * 1'000'000'000 + wall_clock.nanos;
  }
}

namespace {

// Error numbers of WASI preview 1.
enum Errno : std::int32_t {
  kSuccess = 0,
  kBadf = 8,
  kFault = 21,
  kInval = 28,
  kIo = 29,
  kNotdir = 54,
  kNotsock = 57,
  kNotsup = 58,
  kOverflow = 61,
  kPipe = 64,
  kSpipe = 70,
  kNotcapable = 76,
};

constexpr std::uint64_t kRightFdRead = 1ull << 1;
constexpr std::uint64_t kRightFdWrite = 1ull << 6;
constexpr std::uint64_t kRightPollFdReadwrite = 1ull << 27;
constexpr std::uint8_t kFiletypeUnknown = 0;

// The explicit length 7 counts the terminating NUL, which a view built from the bare literal would
// drop. args_sizes_get reports this size and args_get copies this many bytes, so the guest gets a
// complete C string.
constexpr std::string_view kArg0{"module\0", 7};

// Bounds-checked access to the memory of one call: every pointer and
// length is checked against the memory as it is now.
struct Mem {
  WasiMemory m;

  // Compares len with the space left rather than adding ptr + len, which could wrap. With 65536
  // bytes of memory, ptr 65530 leaves 6, so a len of 100 fails. A ptr equal to the size passes
  // only with len 0.
  bool fits(std::uint64_t ptr, std::uint64_t len) const { return ptr <= m.size && len <= m.size - ptr; }
  // Does no check of its own; callers must have passed the range through fits first.
  std::uint8_t* at(std::uint64_t ptr) const { return m.data + ptr; }

  bool load32(std::uint64_t ptr, std::uint32_t& v) const {
    if (!fits(ptr, 4)) return false;
    // memcpy rather than a cast pointer, because the guest may pass an address that is not aligned
    // for the type.
    std::memcpy(&v, at(ptr), 4);
    return true;
  }
  bool load64(std::uint64_t ptr, std::uint64_t& v) const {
    if (!fits(ptr, 8)) return false;
    std::memcpy(&v, at(ptr), 8);
    return true;
  }
  bool store8(std::uint64_t ptr, std::uint8_t v) const {
    if (!fits(ptr, 1)) return false;
    *at(ptr) = v;
    return true;
  }
  bool store16(std::uint64_t ptr, std::uint16_t v) const {
    if (!fits(ptr, 2)) return false;
    std::memcpy(at(ptr), &v, 2);
    return true;
  }
  bool store32(std::uint64_t ptr, std::uint32_t v) const {
    if (!fits(ptr, 4)) return false;
    std::memcpy(at(ptr), &v, 4);
    return true;
  }
  bool store64(std::uint64_t ptr, std::uint64_t v) const {
    if (!fits(ptr, 8)) return false;
    std::memcpy(at(ptr), &v, 8);
    return true;
  }
  bool zero(std::uint64_t ptr, std::uint64_t len) const {
    if (!fits(ptr, len)) return false;
    std::memset(at(ptr), 0, len);
    return true;
  }
};

// Keeps the low 32 bits of the slot, so whatever the upper half holds cannot reach a pointer,
// length or descriptor.
std::uint32_t a32(const std::uint64_t* args, int i) { return static_cast<std::uint32_t>(args[i]); }

// Gives nullopt both for a number outside the three slots and for a slot that was closed, so
// callers answer the two cases alike with kBadf.
std::optional<WasiContext::Stream> stream_of(const WasiContext& ctx, std::uint32_t fd) {
  if (fd >= ctx.fds.size()) return std::nullopt;
  return ctx.fds[fd];
}

// The answer of an operation on a file or directory: an open standard stream
// is no directory, anything else is no descriptor at all.
std::int32_t not_a_directory(const WasiContext& ctx, std::uint32_t fd) { return stream_of(ctx, fd) ? kNotdir : kBadf; }

// The answer of an operation the in-memory streams do not support: `IfOpen`
// for an open descriptor, BADF for any other.
template <std::int32_t IfOpen>
std::int32_t stream_answer(WasiContext& ctx, WasiMemory, const std::uint64_t* a) {
  return stream_of(ctx, a32(a, 0)) ? IfOpen : kBadf;
}

std::int32_t args_get(WasiContext&, WasiMemory m, const std::uint64_t* a) {
  Mem mem{m};
  const std::uint32_t argv = a32(a, 0), buf = a32(a, 1);
  // The buffer is checked before the pointer is stored, and the string is copied only after both
  // succeed, so a fault leaves guest memory untouched.
  if (!mem.fits(buf, kArg0.size()) || !mem.store32(argv, buf)) return kFault;
  std::memcpy(mem.at(buf), kArg0.data(), kArg0.size());
  return kSuccess;
}

std::int32_t args_sizes_get(WasiContext&, WasiMemory m, const std::uint64_t* a) {
  Mem mem{m};
  if (!mem.store32(a32(a, 0), 1) || !mem.store32(a32(a, 1), kArg0.size())) return kFault;
  return kSuccess;
}

// With the count of 0 that environ_sizes_get reports there is nothing to store, so the two
// pointers are not even checked.
std::int32_t environ_get(WasiContext&, WasiMemory, const std::uint64_t*) { return kSuccess; }

std::int32_t environ_sizes_get(WasiContext&, WasiMemory m, const std::uint64_t* a) {
  Mem mem{m};
  if (!mem.store32(a32(a, 0), 0) || !mem.store32(a32(a, 1), 0)) return kFault;
  return kSuccess;
}

std::uint64_t monotonic_ns() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

std::int32_t clock_res_get(WasiContext&, WasiMemory m, const std::uint64_t* a) {
  const std::uint32_t id = a32(a, 0);
  // Clock 0 is the wall clock and 1 the monotonic one, as in clock_time_get; both report a
  // resolution of 1 ns.
  if (id > 1) return kInval;
  return Mem{m}.store64(a32(a, 1), 1) ? kSuccess : kFault;
}

std::int32_t clock_time_get(WasiContext& ctx, WasiMemory m, const std::uint64_t* a) {
  std::uint64_t now;
  switch (a32(a, 0)) {
    case 0:
      if (ctx.wall_clock_overflow) return kOverflow;
      // The wall clock does not advance here: two readings in one run give the same value, whereas
      // clock 1 moves on with the host's steady clock.
      now = ctx.wall_clock_ns;
      break;
    case 1:
      now = monotonic_ns();
      break;
    default:
      return kInval;
  }
  return Mem{m}.store64(a32(a, 2), now) ? kSuccess : kFault;
}

std::int32_t fd_close(WasiContext& ctx, WasiMemory, const std::uint64_t* a) {
  const std::uint32_t fd = a32(a, 0);
  if (!stream_of(ctx, fd)) return kBadf;
  // Only the slot is emptied. The pipe keeps what was written, so its contents can still be
  // collected after the module closes the stream.
  ctx.fds[fd].reset();
  return kSuccess;
}

std::uint64_t rights_of(WasiContext::Stream s) {
  return (s == WasiContext::Stream::Stdin ? kRightFdRead : kRightFdWrite) | kRightPollFdReadwrite;
}

std::int32_t fd_fdstat_get(WasiContext& ctx, WasiMemory m, const std::uint64_t* a) {
  auto s = stream_of(ctx, a32(a, 0));
  if (!s) return kBadf;
  Mem mem{m};
  const std::uint32_t p = a32(a, 1);
  // This one check covers all 24 bytes, which is why the results of the stores below are ignored.
  // The flags and inheriting rights stay zero.
  if (!mem.zero(p, 24)) return kFault;
  mem.store8(p, kFiletypeUnknown);
  mem.store64(p + 8, rights_of(*s));
  mem.store64(p + 16, 0);
  return kSuccess;
}

std::int32_t fd_fdstat_set_flags(WasiContext& ctx, WasiMemory, const std::uint64_t* a) {
  if (!stream_of(ctx, a32(a, 0))) return kBadf;
  // The streams are in memory and never block; asking for non-blocking (or
  // any other) mode is refused rather than pretended.
  return a32(a, 1) == 0 ? kSuccess : kNotsup;
}

std::int32_t fd_fdstat_set_rights(WasiContext& ctx, WasiMemory, const std::uint64_t* a) {
  auto s = stream_of(ctx, a32(a, 0));
  if (!s) return kBadf;
  // Any bit beyond the stream's own rights is refused: asking for kRightFdWrite on stdin gives
  // kNotcapable. Dropping rights succeeds but is not recorded, so fd_fdstat_get goes on reporting
  // the full set.
  return (a[1] & ~rights_of(*s)) == 0 ? kSuccess : kNotcapable;
}

std::int32_t fd_filestat_get(WasiContext& ctx, WasiMemory m, const std::uint64_t* a) {
  if (!stream_of(ctx, a32(a, 0))) return kBadf;
  Mem mem{m};
  const std::uint32_t p = a32(a, 1);
  // The type byte at offset 16 is the only field written separately; size, times and the rest read
  // as zero.
  if (!mem.zero(p, 64)) return kFault;
  mem.store8(p + 16, kFiletypeUnknown);
  return kSuccess;
}

std::int32_t fd_prestat_get(WasiContext&, WasiMemory, const std::uint64_t*) {
  // No directory is preopened. BADF ends the runtimes' search for preopens;
  // other answers make some of them panic or loop.
  return kBadf;
}
std::int32_t fd_prestat_dir_name(WasiContext&, WasiMemory, const std::uint64_t*) { return kBadf; }

// Walks the iovec array at `iovs`, handing each buffer to `f`, which returns
// how much it took; stops at a short take.
template <class F>
std::int32_t for_each_iovec(Mem mem, std::uint32_t iovs, std::uint32_t count, std::uint64_t& total, F f) {
  total = 0;
  // The count is widened before the multiplication, since 2^29 entries times 8 would wrap to 0 in
  // 32 bits. Once the whole array is known to fit, the two loads in the loop cannot fail.
  if (!mem.fits(iovs, static_cast<std::uint64_t>(count) * 8)) return kFault;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t buf = 0, len = 0;
    mem.load32(iovs + 8ull * i, buf);
    mem.load32(iovs + 8ull * i + 4, len);
    // A buffer is checked only when the walk reaches it, so one that lies after a short take is
    // never looked at.
    if (!mem.fits(buf, len)) return kFault;
    const std::size_t took = f(mem.at(buf), len);
    total += took;
    // A zero-length buffer takes 0 of 0 and does not count as short, so the walk goes on past it.
    if (took < len) break;
  }
  return kSuccess;
}

std::int32_t fd_read(WasiContext& ctx, WasiMemory m, const std::uint64_t* a) {
  auto s = stream_of(ctx, a32(a, 0));
  if (!s) return kBadf;
  if (*s != WasiContext::Stream::Stdin) return kBadf;
  Mem mem{m};
  std::uint64_t total;
  std::int32_t err = for_each_iovec(mem, a32(a, 1), a32(a, 2), total, [&](std::uint8_t* p, std::size_t len) {
    // stdin_pos never passes the size here, so the subtraction cannot wrap. At the end of the
    // input n is 0, and the guest sees a successful read of 0 bytes, its end-of-file sign.
    const std::size_t n = std::min(len, ctx.stdin_bytes.size() - ctx.stdin_pos);
    std::memcpy(p, ctx.stdin_bytes.data() + ctx.stdin_pos, n);
    ctx.stdin_pos += n;
    return n;
  });
  if (err != kSuccess) return err;
  return mem.store32(a32(a, 3), static_cast<std::uint32_t>(total)) ? kSuccess : kFault;
}

std::int32_t fd_write(WasiContext& ctx, WasiMemory m, const std::uint64_t* a) {
  auto s = stream_of(ctx, a32(a, 0));
  if (!s) return kBadf;
  if (*s == WasiContext::Stream::Stdin) return kBadf;
  OutputPipe& pipe = *s == WasiContext::Stream::Stdout ? ctx.stdout_pipe() : ctx.stderr_pipe();
  Mem mem{m};
  std::uint64_t total;
  // Tells a write that asked for nothing, which succeeds with 0 bytes, from one that found the
  // pipe full, which gets kPipe. Without it an empty write would be reported as a broken pipe.
  bool wanted_any = false;
  std::int32_t err = for_each_iovec(mem, a32(a, 1), a32(a, 2), total, [&](std::uint8_t* p, std::size_t len) {
    wanted_any = wanted_any || len > 0;
    return pipe.write(std::string_view(reinterpret_cast<const char*>(p), len));
  });
  if (err != kSuccess) return err;
  // A full pipe counts as closed: the module's further writes fail.
  if (wanted_any && total == 0) return kPipe;
  return mem.store32(a32(a, 3), static_cast<std::uint32_t>(total)) ? kSuccess : kFault;
}

std::int32_t fd_readdir(WasiContext& ctx, WasiMemory, const std::uint64_t* a) {
  return not_a_directory(ctx, a32(a, 0));
}

std::int32_t fd_renumber(WasiContext& ctx, WasiMemory, const std::uint64_t* a) {
  const std::uint32_t from = a32(a, 0), to = a32(a, 1);
  if (!stream_of(ctx, from) || !stream_of(ctx, to)) return kBadf;
  // The stream moves into the target slot and the source slot is closed. After renumbering 1 to 2,
  // writes to 2 land in the stdout pipe and 1 is no descriptor. With equal numbers the slot must
  // stay open, hence the test before the reset.
  ctx.fds[to] = ctx.fds[from];
  if (from != to) ctx.fds[from].reset();
  return kSuccess;
}

std::int32_t path_op(WasiContext& ctx, WasiMemory, const std::uint64_t* a) { return not_a_directory(ctx, a32(a, 0)); }
// path_symlink names its directory in the third argument, path_link and
// path_rename in the first (and the fifth or fourth, also refused).
std::int32_t path_symlink(WasiContext& ctx, WasiMemory, const std::uint64_t* a) {
  return not_a_directory(ctx, a32(a, 2));
}

// Subscriptions are 48 bytes, events 32 bytes.
std::int32_t poll_oneoff(WasiContext& ctx, WasiMemory m, const std::uint64_t* a) {
  // Works in two passes: the first answers stream subscriptions at once and sets clocks aside, the
  // second sleeps for the earliest clock, and only when the first produced no event.
  Mem mem{m};
  const std::uint32_t in = a32(a, 0), out = a32(a, 1), n = a32(a, 2), nevents_ptr = a32(a, 3);
  // Refusing an empty list also means that, when no event came from a stream, clocks holds at
  // least one entry and earliest_wait_ns has a value.
  if (n == 0) return kInval;
  // The three ranges are checked in full here, so the loads and stores below ignore their results.
  // Room for n events is enough because a subscription yields at most one.
  if (!mem.fits(in, 48ull * n) || !mem.fits(out, 32ull * n) || !mem.fits(nevents_ptr, 4)) return kFault;
  struct Sub {
    std::uint64_t userdata;
    std::uint8_t tag;
    std::uint32_t fd_or_clock;
    std::uint64_t timeout;
    std::uint16_t flags;
  };
  std::uint32_t events = 0;
  auto emit = [&](std::uint64_t userdata, std::uint16_t error, std::uint8_t type, std::uint64_t nbytes) {
    const std::uint64_t p = out + 32ull * events++;
    mem.zero(p, 32);
    mem.store64(p, userdata);
    mem.store16(p + 8, error);
    mem.store8(p + 10, type);
    mem.store64(p + 16, nbytes);
  };
  std::optional<std::uint64_t> earliest_wait_ns;
  std::vector<Sub> clocks;
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint64_t p = in + 48ull * i;
    Sub s{};
    mem.load64(p, s.userdata);
    s.tag = *mem.at(p + 8);
    // The same field holds the clock id for tag 0 and the descriptor for tags 1 and 2.
    mem.load32(p + 16, s.fd_or_clock);
    mem.load64(p + 24, s.timeout);
    std::memcpy(&s.flags, mem.at(p + 40), 2);
    if (s.tag == 0) {
      clocks.push_back(s);
      continue;
    }
    if (s.tag > 2) return kInval;
    // Reading and writing the in-memory streams never waits.
    auto st = stream_of(ctx, s.fd_or_clock);
    const bool reading = s.tag == 1;
    // Tag 1 fits only stdin and tag 2 only an output stream. A mismatch or closed descriptor
    // becomes an event carrying kBadf, while the call itself still succeeds.
    if (!st || (*st == WasiContext::Stream::Stdin) != reading) {
      emit(s.userdata, kBadf, s.tag, 0);
      continue;
    }
    // An exhausted stdin is also reported as ready, with 0 bytes, so a guest polling before it
    // reads gets to see the end of the input.
    emit(s.userdata, kSuccess, s.tag, reading ? ctx.stdin_bytes.size() - ctx.stdin_pos : 0);
  }
  if (events == 0) {
    // Read once for all clocks, so subscriptions with the same absolute deadline get equal waits
    // and fire together.
    const std::uint64_t mono = monotonic_ns();
    std::vector<std::uint64_t> waits;
    for (const Sub& s : clocks) {
      std::uint64_t wait = s.timeout;
      if (s.flags & 1) {  // absolute time
        std::uint64_t now = s.fd_or_clock == 0 ? ctx.wall_clock_ns : mono;
        if (s.fd_or_clock > 1) return kInval;
        // A deadline in the past waits 0 instead of wrapping: at now = 1000 a timeout of 1500
        // waits 500, and one of 900 waits 0.
        wait = s.timeout > now ? s.timeout - now : 0;
      } else if (s.fd_or_clock > 1) {
        return kInval;
      }
      waits.push_back(wait);
      if (!earliest_wait_ns || wait < *earliest_wait_ns) earliest_wait_ns = wait;
    }
    if (earliest_wait_ns && *earliest_wait_ns > 0) {
      // The count in nanoseconds is signed, so a larger unsigned timeout is capped first; a plain
      // cast would turn it negative.
      const auto wait =
          std::chrono::nanoseconds(static_cast<std::int64_t>(std::min<std::uint64_t>(*earliest_wait_ns, INT64_MAX)));
      if (!ctx.sleep(wait)) {
        // Set before unwinding so that the caller can tell a deadline from proc_exit. No event or
        // event count is written in this case.
        ctx.interrupted = true;
        return kWasiUnwind;
      }
    }
    for (std::size_t i = 0; i < clocks.size(); ++i) {
      // Reports each clock that ties for the shortest wait. Waits of 5, 9 and 5 give events for
      // the first and third; the guest has to subscribe again for the second.
      if (waits[i] == *earliest_wait_ns) emit(clocks[i].userdata, kSuccess, 0, 0);
    }
  }
  mem.store32(nevents_ptr, events);
  return kSuccess;
}

std::int32_t proc_exit(WasiContext& ctx, WasiMemory, const std::uint64_t* a) {
  ctx.exit_code = static_cast<std::int32_t>(a32(a, 0));
  return kWasiUnwind;
}

std::int32_t proc_raise(WasiContext&, WasiMemory, const std::uint64_t*) { return kNotsup; }
std::int32_t sched_yield(WasiContext&, WasiMemory, const std::uint64_t*) { return kSuccess; }

std::int32_t random_get(WasiContext& ctx, WasiMemory m, const std::uint64_t* a) {
  Mem mem{m};
  const std::uint32_t buf = a32(a, 0), len = a32(a, 1);
  if (!mem.fits(buf, len)) return kFault;
  std::uint8_t* p = mem.at(buf);
  for (std::uint32_t i = 0; i < len; ++i) {
    // The position carries over between calls, so two requests of 20 bytes give indices 0 to 19,
    // then 20 to 31 followed by 0 to 7.
    p[i] = kSandboxRandomBytes[ctx.random_pos];
    ctx.random_pos = (ctx.random_pos + 1) % kSandboxRandomBytes.size();
  }
  return kSuccess;
}

// Handlers index their arguments without knowing the count, so the letters must cover the highest
// index a handler reads. In "iIi" the result pointer of clock_time_get is a[2].
constexpr WasiFunction kFunctions[] = {
    {"args_get", "ii", "i", args_get},
    {"args_sizes_get", "ii", "i", args_sizes_get},
    {"environ_get", "ii", "i", environ_get},
    {"environ_sizes_get", "ii", "i", environ_sizes_get},
    {"clock_res_get", "ii", "i", clock_res_get},
    {"clock_time_get", "iIi", "i", clock_time_get},
    {"fd_advise", "iIIi", "i", stream_answer<kSpipe>},
    {"fd_allocate", "iII", "i", stream_answer<kSpipe>},
    {"fd_close", "i", "i", fd_close},
    {"fd_datasync", "i", "i", stream_answer<kInval>},
    {"fd_fdstat_get", "ii", "i", fd_fdstat_get},
    {"fd_fdstat_set_flags", "ii", "i", fd_fdstat_set_flags},
    {"fd_fdstat_set_rights", "iII", "i", fd_fdstat_set_rights},
    {"fd_filestat_get", "ii", "i", fd_filestat_get},
    {"fd_filestat_set_size", "iI", "i", stream_answer<kInval>},
    {"fd_filestat_set_times", "iIIi", "i", stream_answer<kInval>},
    {"fd_pread", "iiiIi", "i", stream_answer<kSpipe>},
    {"fd_prestat_get", "ii", "i", fd_prestat_get},
    {"fd_prestat_dir_name", "iii", "i", fd_prestat_dir_name},
    {"fd_pwrite", "iiiIi", "i", stream_answer<kSpipe>},
    {"fd_read", "iiii", "i", fd_read},
    {"fd_readdir", "iiiIi", "i", fd_readdir},
    {"fd_renumber", "ii", "i", fd_renumber},
    {"fd_seek", "iIii", "i", stream_answer<kSpipe>},
    {"fd_sync", "i", "i", stream_answer<kInval>},
    {"fd_tell", "ii", "i", stream_answer<kSpipe>},
    {"fd_write", "iiii", "i", fd_write},
    {"path_create_directory", "iii", "i", path_op},
    {"path_filestat_get", "iiiii", "i", path_op},
    {"path_filestat_set_times", "iiiiIIi", "i", path_op},
    {"path_link", "iiiiiii", "i", path_op},
    {"path_open", "iiiiiIIii", "i", path_op},
    {"path_readlink", "iiiiii", "i", path_op},
    {"path_remove_directory", "iii", "i", path_op},
    {"path_rename", "iiiiii", "i", path_op},
    {"path_symlink", "iiiii", "i", path_symlink},
    {"path_unlink_file", "iii", "i", path_op},
    {"poll_oneoff", "iiii", "i", poll_oneoff},
    {"proc_exit", "i", "", proc_exit},
    {"proc_raise", "i", "i", proc_raise},
    {"sched_yield", "", "i", sched_yield},
    {"random_get", "ii", "i", random_get},
    {"sock_accept", "iii", "i", stream_answer<kNotsock>},
    {"sock_recv", "iiiiii", "i", stream_answer<kNotsock>},
    {"sock_send", "iiiii", "i", stream_answer<kNotsock>},
    {"sock_shutdown", "ii", "i", stream_answer<kNotsock>},
};

std::vector<std::uint8_t> value_types(const char* letters) {
  std::vector<std::uint8_t> out;
  // 0x7e is the binary format's code for i64 and 0x7f for i32, so "iIi" becomes 7f 7e 7f. Any
  // letter other than 'I' counts as i32.
  for (const char* p = letters; *p; ++p) out.push_back(*p == 'I' ? 0x7e : 0x7f);
  return out;
}

const char* kind_name(WasmExternKind k) {
  switch (k) {
    case WasmExternKind::Func:
      return "function";
    case WasmExternKind::Table:
      return "table";
    case WasmExternKind::Memory:
      return "memory";
    case WasmExternKind::Global:
      return "global";
    case WasmExternKind::Tag:
      return "tag";
  }
  return "item";
}

}  // namespace

// The span, like the pointer from find_wasi_function, refers to a static table and stays valid for
// the whole program.
std::span<const WasiFunction> wasi_functions() { return kFunctions; }

const WasiFunction* find_wasi_function(std::string_view name) {
  for (const WasiFunction& f : kFunctions) {
    if (name == f.name) return &f;
  }
  return nullptr;
}

WasmFuncType wasi_function_type(const WasiFunction& f) { return {value_types(f.params), value_types(f.results)}; }

Status check_wasi_imports(const WasmModuleInfo& info) {
  for (const WasmImport& imp : info.imports) {
    const std::string what = "`" + imp.module + "::" + imp.name + "`";
    // The name is looked up only under the WASI module, so a function called fd_write from another
    // module is still unknown.
    const WasiFunction* f = imp.module == kWasiModuleName ? find_wasi_function(imp.name) : nullptr;
    if (f == nullptr || imp.kind != WasmExternKind::Func) {
      return Error("unknown import: " + what + " (" + kind_name(imp.kind) + ") has not been defined");
    }
    if (imp.type != wasi_function_type(*f)) {
      return Error("incompatible import type for " + what + ": the function has another signature");
    }
  }
  return {};
}

}  // namespace wick
