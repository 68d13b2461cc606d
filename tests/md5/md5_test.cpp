#include "md5/md5.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

namespace vkprobe::md5 {
namespace {

TMd5Digest OpenSslMd5(const uint8_t* data, size_t size) {
  TMd5Digest digest{};
  unsigned int digest_size = 0;
  EXPECT_EQ(EVP_Digest(data, size, digest.data(), &digest_size, EVP_md5(), nullptr), 1);
  EXPECT_EQ(digest_size, digest.size());
  return digest;
}

std::vector<uint8_t> RandomBytes(size_t size) {
  std::mt19937 rng(20240601);
  std::vector<uint8_t> bytes(size);
  for (auto& byte : bytes) byte = static_cast<uint8_t>(rng());
  return bytes;
}

// Feeds `data` in pieces of 0 to `max_piece` bytes, with extra empty pieces in between.
TMd5Digest FedInPieces(const uint8_t* data, size_t size, uint32_t max_piece, std::mt19937& rng) {
  std::uniform_int_distribution<uint32_t> piece_size(0, max_piece);
  TMd5Context context;
  Md5Start(context);
  for (size_t at = 0; at < size;) {
    if (rng() % 4 == 0) Md5Feed(context, data + at, 0);
    const auto piece = static_cast<uint32_t>(std::min<size_t>(piece_size(rng), size - at));
    Md5Feed(context, data + at, piece);
    at += piece;
  }
  return Md5Finish(context);
}

TEST(Md5, Rfc1321Vectors) {
  const struct {
    const char* text;
    const char* hex;
  } cases[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"a", "0CC175B9C0F1B6A831C399E269772661"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "D174AB98D277D9F5A5611C2C9F419D9F"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57EDF4A22BE3C955AC49DA2E2107B67A"},
  };
  for (const auto& c : cases) EXPECT_EQ(Md5ToHex(Md5OfString(c.text)), c.hex) << c.text;
}

// Each length exercises a different split between whole blocks, the buffered tail and the
// one or two padding blocks.
TEST(Md5, EveryLengthMatchesOpenSslAtOnceAndInPieces) {
  const auto data = RandomBytes(1100);
  std::mt19937 rng(7);
  for (size_t size = 0; size <= data.size(); ++size) {
    const TMd5Digest expected = OpenSslMd5(data.data(), size);
    EXPECT_EQ(Md5OfBuffer(data.data(), static_cast<uint32_t>(size)), expected) << size;
    EXPECT_EQ(FedInPieces(data.data(), size, 150, rng), expected) << size;
  }
}

TEST(Md5, MebibytesMatchOpenSslAtOnceAndInPieces) {
  const auto data = RandomBytes(3 * 1024 * 1024 + 37);
  const TMd5Digest expected = OpenSslMd5(data.data(), data.size());
  std::mt19937 rng(11);
  EXPECT_EQ(Md5OfBuffer(data.data(), static_cast<uint32_t>(data.size())), expected);
  EXPECT_EQ(FedInPieces(data.data(), data.size(), 100000, rng), expected);
}

// 55 bytes take their padding and count in the same block, 56 need a second one; the block
// edge is where the buffer index and the room left in it turn over.
TEST(Md5, EverySplitAroundTheBlockBoundaries) {
  const auto data = RandomBytes(130);
  for (const uint32_t size : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 127u, 128u, 129u}) {
    const TMd5Digest expected = OpenSslMd5(data.data(), size);
    for (uint32_t split = 0; split <= size; ++split) {
      TMd5Context context;
      Md5Start(context);
      Md5Feed(context, data.data(), split);
      Md5Feed(context, data.data() + split, size - split);
      EXPECT_EQ(Md5Finish(context), expected) << size << " split at " << split;
    }
  }
}

TEST(Md5, HighBytesAreDigestedAsTheyAre) {
  std::string text;
  for (int byte = 0x80; byte <= 0xFF; ++byte) text += static_cast<char>(byte);
  text += "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";  // Cyrillic in UTF-8
  EXPECT_EQ(Md5OfString(text),
            OpenSslMd5(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

TEST(Md5, StartResetsAUsedContext) {
  TMd5Context context;
  std::memset(&context, 0xAB, sizeof context);
  Md5Start(context);
  EXPECT_EQ(context.Count, (std::array<uint32_t, 2>{}));
  EXPECT_EQ(context.Buffer, (std::array<uint8_t, 64>{}));
  Md5Feed(context, "abc", 3);
  EXPECT_EQ(Md5ToHex(Md5Finish(context)), "900150983CD24FB0D6963F7D28E17F72");
}

TEST(Md5, FinishWipesEveryField) {
  const auto data = RandomBytes(100);
  TMd5Context context;
  Md5Start(context);
  Md5Feed(context, data.data(), static_cast<uint32_t>(data.size()));
  Md5Finish(context);
  EXPECT_EQ(context.State, (std::array<uint32_t, 4>{}));
  EXPECT_EQ(context.Count, (std::array<uint32_t, 2>{}));
  EXPECT_EQ(context.Buffer, (std::array<uint8_t, 64>{}));
}

// Inputs of 512 MiB and more are out of a unit test's reach, so the carry is checked on a
// count set close to the wrap.
TEST(Md5, BitCountCarriesIntoTheHighWord) {
  const struct {
    uint32_t length;
    std::array<uint32_t, 2> count_after;
  } cases[] = {
      {63, {0xFFFFFFF8, 7}},
      {64, {0x00000000, 8}},
      {100, {0x00000120, 8}},
  };
  const auto data = RandomBytes(100);
  for (const auto& c : cases) {
    TMd5Context context;
    Md5Start(context);
    context.Count = {0xFFFFFE00, 7};
    Md5Feed(context, data.data(), c.length);
    EXPECT_EQ(context.Count, c.count_after) << c.length;
  }
}

TEST(Md5, FeedingNoBytesFromNullChangesNothing) {
  TMd5Context context;
  Md5Start(context);
  Md5Feed(context, "ab", 2);
  const TMd5Context before = context;
  Md5Feed(context, nullptr, 0);
  EXPECT_EQ(std::memcmp(&context, &before, sizeof context), 0);
  Md5Feed(context, "c", 1);
  EXPECT_EQ(Md5ToHex(Md5Finish(context)), "900150983CD24FB0D6963F7D28E17F72");
}

// A text beyond the 32-bit length goes to Md5Feed in pieces that fit it; the split is checked
// on the lengths alone, without texts of that size.
TEST(Md5, LongTextsAreFedInPiecesThatFitTheLength) {
  constexpr size_t kMax = kMaxFeedLength;
  const struct {
    size_t length;
    std::vector<std::pair<size_t, uint32_t>> pieces;  // offset, length
  } cases[] = {
      {0, {}},
      {1, {{0, 1}}},
      {kMax, {{0, kMax}}},
      {kMax + 1, {{0, kMax}, {kMax, 1}}},
      {size_t{1} << 32, {{0, kMax}, {kMax, 64}}},
      {2 * kMax + 5, {{0, kMax}, {kMax, kMax}, {2 * kMax, 5}}},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<size_t, uint32_t>> pieces;
    ForEachFeedPiece(c.length,
                     [&](size_t offset, uint32_t length) { pieces.emplace_back(offset, length); });
    EXPECT_EQ(pieces, c.pieces) << c.length;
  }
  EXPECT_EQ(kMaxFeedLength % 64, 0u);
}

}  // namespace
}  // namespace vkprobe::md5
