#include "md5/md5.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "text/bytes.h"

namespace vkprobe::md5 {

namespace {

constexpr std::array<uint8_t, 64> kPadding = {0x80};
static_assert(kMaxFeedLength % 64 == 0);

uint32_t LoadLe32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void StoreLe32(uint32_t value, uint8_t* p) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
  p[2] = static_cast<uint8_t>(value >> 16);
  p[3] = static_cast<uint8_t>(value >> 24);
}

// Zero-fills memory that is about to fall out of use; the empty asm that may read it keeps the
// optimiser from dropping the stores as dead.
void Wipe(void* p, size_t size) {
  std::memset(p, 0, size);
  asm volatile("" : : "r"(p) : "memory");
}

// One step each: a = b + rotl(a + fn(b, c, d) + x + t, s). Here b is the previous step's result,
// so the terms that do not need it (x + t, and in G the half that does not read b) are added
// first; they run alongside the chain, and only the last few operations wait for b.

template <int S>
uint32_t StepF(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, uint32_t t) {
  a += x + t;
  a += ((c ^ d) & b) ^ d;
  return std::rotl(a, S) + b;
}

// (b & d) | (c & ~d): the halves never share a bit, so they can be added apart.
template <int S>
uint32_t StepG(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, uint32_t t) {
  a += x + t + (c & ~d);
  a += b & d;
  return std::rotl(a, S) + b;
}

template <int S>
uint32_t StepH(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, uint32_t t) {
  a += x + t;
  a += b ^ (c ^ d);
  return std::rotl(a, S) + b;
}

template <int S>
uint32_t StepI(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, uint32_t t) {
  a += x + t;
  a += c ^ (b | ~d);
  return std::rotl(a, S) + b;
}

// The compression function of RFC 1321 section 3.4 over `count` consecutive 64-byte blocks;
// the state stays in registers from one block to the next.
void Md5Transform(std::array<uint32_t, 4>& state, const uint8_t* blocks, size_t count) {
  uint32_t x[16];
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (; count > 0; --count, blocks += 64) {
    for (size_t k = 0; k < 16; ++k) x[k] = LoadLe32(blocks + 4 * k);
    const uint32_t a0 = a, b0 = b, c0 = c, d0 = d;

    a = StepF<7>(a, b, c, d, x[0], 0xd76aa478);
    d = StepF<12>(d, a, b, c, x[1], 0xe8c7b756);
    c = StepF<17>(c, d, a, b, x[2], 0x242070db);
    b = StepF<22>(b, c, d, a, x[3], 0xc1bdceee);
    a = StepF<7>(a, b, c, d, x[4], 0xf57c0faf);
    d = StepF<12>(d, a, b, c, x[5], 0x4787c62a);
    c = StepF<17>(c, d, a, b, x[6], 0xa8304613);
    b = StepF<22>(b, c, d, a, x[7], 0xfd469501);
    a = StepF<7>(a, b, c, d, x[8], 0x698098d8);
    d = StepF<12>(d, a, b, c, x[9], 0x8b44f7af);
    c = StepF<17>(c, d, a, b, x[10], 0xffff5bb1);
    b = StepF<22>(b, c, d, a, x[11], 0x895cd7be);
    a = StepF<7>(a, b, c, d, x[12], 0x6b901122);
    d = StepF<12>(d, a, b, c, x[13], 0xfd987193);
    c = StepF<17>(c, d, a, b, x[14], 0xa679438e);
    b = StepF<22>(b, c, d, a, x[15], 0x49b40821);

    a = StepG<5>(a, b, c, d, x[1], 0xf61e2562);
    d = StepG<9>(d, a, b, c, x[6], 0xc040b340);
    c = StepG<14>(c, d, a, b, x[11], 0x265e5a51);
    b = StepG<20>(b, c, d, a, x[0], 0xe9b6c7aa);
    a = StepG<5>(a, b, c, d, x[5], 0xd62f105d);
    d = StepG<9>(d, a, b, c, x[10], 0x02441453);
    c = StepG<14>(c, d, a, b, x[15], 0xd8a1e681);
    b = StepG<20>(b, c, d, a, x[4], 0xe7d3fbc8);
    a = StepG<5>(a, b, c, d, x[9], 0x21e1cde6);
    d = StepG<9>(d, a, b, c, x[14], 0xc33707d6);
    c = StepG<14>(c, d, a, b, x[3], 0xf4d50d87);
    b = StepG<20>(b, c, d, a, x[8], 0x455a14ed);
    a = StepG<5>(a, b, c, d, x[13], 0xa9e3e905);
    d = StepG<9>(d, a, b, c, x[2], 0xfcefa3f8);
    c = StepG<14>(c, d, a, b, x[7], 0x676f02d9);
    b = StepG<20>(b, c, d, a, x[12], 0x8d2a4c8a);

    a = StepH<4>(a, b, c, d, x[5], 0xfffa3942);
    d = StepH<11>(d, a, b, c, x[8], 0x8771f681);
    c = StepH<16>(c, d, a, b, x[11], 0x6d9d6122);
    b = StepH<23>(b, c, d, a, x[14], 0xfde5380c);
    a = StepH<4>(a, b, c, d, x[1], 0xa4beea44);
    d = StepH<11>(d, a, b, c, x[4], 0x4bdecfa9);
    c = StepH<16>(c, d, a, b, x[7], 0xf6bb4b60);
    b = StepH<23>(b, c, d, a, x[10], 0xbebfbc70);
    a = StepH<4>(a, b, c, d, x[13], 0x289b7ec6);
    d = StepH<11>(d, a, b, c, x[0], 0xeaa127fa);
    c = StepH<16>(c, d, a, b, x[3], 0xd4ef3085);
    b = StepH<23>(b, c, d, a, x[6], 0x04881d05);
    a = StepH<4>(a, b, c, d, x[9], 0xd9d4d039);
    d = StepH<11>(d, a, b, c, x[12], 0xe6db99e5);
    c = StepH<16>(c, d, a, b, x[15], 0x1fa27cf8);
    b = StepH<23>(b, c, d, a, x[2], 0xc4ac5665);

    a = StepI<6>(a, b, c, d, x[0], 0xf4292244);
    d = StepI<10>(d, a, b, c, x[7], 0x432aff97);
    c = StepI<15>(c, d, a, b, x[14], 0xab9423a7);
    b = StepI<21>(b, c, d, a, x[5], 0xfc93a039);
    a = StepI<6>(a, b, c, d, x[12], 0x655b59c3);
    d = StepI<10>(d, a, b, c, x[3], 0x8f0ccc92);
    c = StepI<15>(c, d, a, b, x[10], 0xffeff47d);
    b = StepI<21>(b, c, d, a, x[1], 0x85845dd1);
    a = StepI<6>(a, b, c, d, x[8], 0x6fa87e4f);
    d = StepI<10>(d, a, b, c, x[15], 0xfe2ce6e0);
    c = StepI<15>(c, d, a, b, x[6], 0xa3014314);
    b = StepI<21>(b, c, d, a, x[13], 0x4e0811a1);
    a = StepI<6>(a, b, c, d, x[4], 0xf7537e82);
    d = StepI<10>(d, a, b, c, x[11], 0xbd3af235);
    c = StepI<15>(c, d, a, b, x[2], 0x2ad7d2bb);
    b = StepI<21>(b, c, d, a, x[9], 0xeb86d391);

    a += a0;
    b += b0;
    c += c0;
    d += d0;
  }
  state = {a, b, c, d};
  Wipe(x, sizeof x);
}

}  // namespace

void Md5Start(TMd5Context& context) {
  context = TMd5Context{};
  context.State = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
}

void Md5Feed(TMd5Context& context, const void* data, uint32_t length) {
  if (length == 0) return;  // memcpy must not see a null pointer, even for no bytes
  const auto* bytes = static_cast<const uint8_t*>(data);
  uint32_t index = (context.Count[0] >> 3) & 0x3F;
  const uint32_t low = context.Count[0] + (length << 3);
  if (low < context.Count[0]) ++context.Count[1];
  context.Count[0] = low;
  context.Count[1] += length >> 29;

  const uint32_t room = 64 - index;
  uint32_t done = 0;
  if (length >= room) {
    std::memcpy(context.Buffer.data() + index, bytes, room);
    Md5Transform(context.State, context.Buffer.data(), 1);
    // Whole blocks straight from the caller's memory; only the tail waits in the buffer.
    const uint32_t blocks = (length - room) / 64;
    Md5Transform(context.State, bytes + room, blocks);
    done = room + 64 * blocks;
    index = 0;
  }
  std::memcpy(context.Buffer.data() + index, bytes + done, length - done);
}

TMd5Digest Md5Finish(TMd5Context& context) {
  uint8_t bits[8];
  StoreLe32(context.Count[0], bits);
  StoreLe32(context.Count[1], bits + 4);
  const uint32_t index = (context.Count[0] >> 3) & 0x3F;
  Md5Feed(context, kPadding.data(), index < 56 ? 56 - index : 120 - index);
  Md5Feed(context, bits, sizeof bits);

  TMd5Digest digest;
  for (size_t k = 0; k < 4; ++k) StoreLe32(context.State[k], digest.data() + 4 * k);
  Wipe(&context, sizeof context);
  return digest;
}

TMd5Digest Md5OfBuffer(const void* data, uint32_t length) {
  TMd5Context context;
  Md5Start(context);
  Md5Feed(context, data, length);
  return Md5Finish(context);
}

TMd5Digest Md5OfString(const std::string& text) {
  TMd5Context context;
  Md5Start(context);
  ForEachFeedPiece(text.size(), [&](size_t offset, uint32_t length) {
    Md5Feed(context, text.data() + offset, length);
  });
  return Md5Finish(context);
}

std::string Md5ToHex(const TMd5Digest& digest) {
  std::string hex;
  hex.reserve(2 * digest.size());
  for (const uint8_t byte : digest) text::AppendHexByte(hex, byte);
  return hex;
}

}  // namespace vkprobe::md5
