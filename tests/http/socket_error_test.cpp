#include "http/socket_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace vkprobe::http {
namespace {

TEST(SocketErrorTest, CodesAndTexts) {
  EXPECT_EQ(SocketErrorMessage(WinsockCode(EHOSTUNREACH)),
            "Socket Error # 10065\r\nNo route to host.");
  EXPECT_EQ(SocketErrorMessage(WinsockCode(ENETUNREACH)),
            "Socket Error # 10051\r\nNetwork is unreachable.");
  EXPECT_EQ(SocketErrorMessage(10066), "Socket Error # 10066\r\nDirectory not empty");
  // A code the table does not know ends with the line break.
  EXPECT_EQ(SocketErrorMessage(10099), "Socket Error # 10099\r\n");
}

}  // namespace
}  // namespace vkprobe::http
