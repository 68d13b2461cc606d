// MD5 message digest (RFC 1321): a streaming context (Md5Start, Md5Feed, Md5Finish), one-call
// digests of a byte range or of a text's bytes, and a digest as upper-case hexadecimal digits.
// Nothing here allocates except the text Md5ToHex returns; a context belongs to its caller.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vkprobe::md5 {

// The four state words A, B, C, D, each least significant byte first.
using TMd5Digest = std::array<uint8_t, 16>;

struct TMd5Context {
  std::array<uint32_t, 4> State;
  std::array<uint32_t, 2> Count;   // bits fed so far, low word first
  std::array<uint8_t, 64> Buffer;  // the tail not yet compressed
};

void Md5Start(TMd5Context& context);
// A length of 0 reads nothing, so `data` may then be null.
void Md5Feed(TMd5Context& context, const void* data, uint32_t length);
// Wipes the context: start it again before reusing it.
TMd5Digest Md5Finish(TMd5Context& context);

TMd5Digest Md5OfBuffer(const void* data, uint32_t length);
// The text's bytes as they are held, no character conversion; a text longer than a 32-bit
// length is fed in pieces (ForEachFeedPiece).
TMd5Digest Md5OfString(const std::string& text);

// 32 upper-case hexadecimal digits, first byte first.
std::string Md5ToHex(const TMd5Digest& digest);

// The largest piece Md5OfString hands to one Md5Feed: the 32-bit length rounded down to whole
// blocks, so that after the first piece every block is compressed straight from the text.
inline constexpr uint32_t kMaxFeedLength = 0xFFFFFFC0;

// Splits `length` bytes into consecutive pieces of at most kMaxFeedLength bytes and calls
// `feed(offset, piece_length)` for each, first to last; nothing for a length of 0.
template <typename Feed>
void ForEachFeedPiece(size_t length, Feed&& feed) {
  for (size_t offset = 0; offset < length;) {
    const auto piece = static_cast<uint32_t>(std::min<size_t>(length - offset, kMaxFeedLength));
    feed(offset, piece);
    offset += piece;
  }
}

}  // namespace vkprobe::md5
