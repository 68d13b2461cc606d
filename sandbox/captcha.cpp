#include "captcha.h"

#include <array>
#include <cstdint>
#include <random>

namespace vkprobe::sandbox {

namespace {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kDot = 4;
constexpr int kGap = 2 * kDot;
constexpr int kMargin = 3 * kDot;
constexpr std::size_t kStoredBlock = 65535;

// The digits' rows, the leftmost dot in the highest of five bits.
constexpr std::array<std::array<std::uint8_t, kGlyphHeight>, 10> kDigits = {{
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
}};

std::uint32_t Crc32(std::string_view data) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char c : data) {
    crc ^= static_cast<std::uint8_t>(c);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::uint32_t Adler32(std::string_view data) {
  std::uint32_t a = 1, b = 0;
  for (const char c : data) {
    a = (a + static_cast<std::uint8_t>(c)) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

void PutBigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void PutChunk(std::string& png, std::string_view type, std::string_view data) {
  PutBigEndian(png, static_cast<std::uint32_t>(data.size()));
  const std::string typed = std::string(type) + std::string(data);
  png += typed;
  PutBigEndian(png, Crc32(typed));
}

// A zlib stream of stored blocks: nothing to compress in a picture this small.
std::string Stored(std::string_view data) {
  std::string out = "\x78\x01";
  std::size_t at = 0;
  do {
    const std::size_t length = std::min(kStoredBlock, data.size() - at);
    const bool last = at + length == data.size();
    out += static_cast<char>(last ? 1 : 0);
    out += static_cast<char>(length & 0xFF);
    out += static_cast<char>(length >> 8);
    out += static_cast<char>(~length & 0xFF);
    out += static_cast<char>((~length >> 8) & 0xFF);
    out += data.substr(at, length);
    at += length;
  } while (at < data.size());
  PutBigEndian(out, Adler32(data));
  return out;
}

}  // namespace

std::string Captchas::Open() {
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::string sid = std::to_string(100'000'000'000 + random() % 900'000'000'000);
  std::string code;
  const std::size_t length = 4 + random() % 3;
  for (std::size_t i = 0; i < length; ++i) code += static_cast<char>('0' + random() % 10);
  const std::lock_guard lock(mutex_);
  if (codes_.size() >= kMaxOpen) {
    codes_.erase(order_.front());
    order_.pop_front();
  }
  if (codes_.emplace(sid, code).second) order_.push_back(sid);
  return sid;
}

bool Captchas::Solve(const std::string& sid, const std::string& key) {
  const std::lock_guard lock(mutex_);
  const auto found = codes_.find(sid);
  if (found == codes_.end()) return false;
  const bool solved = found->second == key;
  codes_.erase(found);
  std::erase(order_, sid);
  return solved;
}

std::optional<std::string> Captchas::CodeOf(const std::string& sid) const {
  const std::lock_guard lock(mutex_);
  const auto found = codes_.find(sid);
  if (found == codes_.end()) return std::nullopt;
  return found->second;
}

std::optional<std::string> Captchas::Image(const std::string& sid) const {
  const auto code = CodeOf(sid);
  if (!code) return std::nullopt;
  return CaptchaPng(*code, static_cast<unsigned>(std::hash<std::string>{}(sid)));
}

std::string CaptchaPng(const std::string& code, unsigned seed) {
  const int count = static_cast<int>(code.size());
  const int width = 2 * kMargin + count * kGlyphWidth * kDot + (count - 1) * kGap;
  const int height = 2 * kMargin + kGlyphHeight * kDot;
  std::string pixels;  // each row after its filter byte (0: none)
  pixels.reserve(static_cast<std::size_t>(width + 1) * static_cast<std::size_t>(height));
  std::mt19937 random(seed);
  for (int y = 0; y < height; ++y) {
    pixels += '\0';
    for (int x = 0; x < width; ++x) {
      char shade = static_cast<char>(random() % 23 == 0 ? 0xB0 : 0xF0);
      const int gx = (x - kMargin) / kDot, gy = (y - kMargin) / kDot;
      const int cell = kGlyphWidth + kGap / kDot;
      if (x >= kMargin && y >= kMargin && gy < kGlyphHeight && gx / cell < count &&
          gx % cell < kGlyphWidth) {
        const int digit = code[static_cast<std::size_t>(gx / cell)] - '0';
        const std::uint8_t row =
            kDigits[static_cast<std::size_t>(digit)][static_cast<std::size_t>(gy)];
        if ((row >> (kGlyphWidth - 1 - gx % cell)) & 1) shade = 0x30;
      }
      pixels += shade;
    }
  }
  std::string png = "\x89PNG\r\n\x1A\n";
  std::string header;
  PutBigEndian(header, static_cast<std::uint32_t>(width));
  PutBigEndian(header, static_cast<std::uint32_t>(height));
  header += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit grey, no interlace
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", Stored(pixels));
  PutChunk(png, "IEND", "");
  return png;
}

}  // namespace vkprobe::sandbox
