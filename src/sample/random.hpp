// The sample generator's random source: xoshiro256** seeded through splitmix64.
//
// Every draw is made here with integer arithmetic (and doubles only from 53-bit
// integers), so the same seed gives the same operator on every compiler and
// standard library; the standard distributions are not used because their
// output differs between library versions. Each sheet draws from a stream of its
// own (`Random::stream`), so the rows of one sheet do not depend on how many
// draws another sheet made.
#pragma once

#include <cstdint>
#include <vector>

namespace brae::sample {

//! One step of splitmix64: a well-mixed 64-bit value from a counter.
inline std::uint64_t splitmix64(std::uint64_t& state) noexcept {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

class Random {
 public:
  explicit Random(std::uint64_t seed) noexcept {
    std::uint64_t state = seed;
    for (std::uint64_t& word : s_)
      word = splitmix64(state);
  }

  //! An independent stream for one purpose (a sheet) of one seed.
  static Random stream(std::uint64_t seed, std::uint64_t purpose) noexcept {
    std::uint64_t state = seed ^ (purpose * 0xd1b54a32d192ed03ULL);
    return Random(splitmix64(state));
  }

  std::uint64_t next() noexcept {
    const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
  }

  //! A whole number in [0, n), without modulo bias; 0 when n is 0.
  std::uint64_t below(std::uint64_t n) noexcept {
    if (n == 0) return 0;
    const std::uint64_t limit = -n % n;  // 2^64 mod n: the draws to reject
    for (;;) {
      const std::uint64_t x = next();
      if (x >= limit) return x % n;
    }
  }

  //! A whole number in [low, high].
  std::int64_t between(std::int64_t low, std::int64_t high) noexcept {
    return low + static_cast<std::int64_t>(below(static_cast<std::uint64_t>(high - low) + 1));
  }

  //! True with probability percent / 100.
  bool percent(std::uint64_t percent) noexcept { return below(100) < percent; }

  //! A fraction in [0, 1) from the top 53 bits.
  double unit() noexcept { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

  template <typename T>
  const T& pick(const std::vector<T>& values) noexcept {
    return values[below(values.size())];
  }

 private:
  static std::uint64_t rotl(std::uint64_t x, int k) noexcept { return (x << k) | (x >> (64 - k)); }
  std::uint64_t s_[4];
};

}  // namespace brae::sample
