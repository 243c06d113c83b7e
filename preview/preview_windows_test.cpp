// The preview server on Winsock: the system's own text for a taken port.
#include <winsock2.h>

#include <gtest/gtest.h>

#include "platform/windows_text.h"
#include "preview/preview_server.h"
#include "preview/test_support.h"

namespace orivex::preview {
namespace {

TEST(PreviewServerStart, ReportsATakenPortWithTheSystemsText) {
  testing::TempDir temp;
  Result<std::unique_ptr<PreviewServer>> first = PreviewServer::start(temp.path());
  ASSERT_TRUE(first.ok());
  Result<std::unique_ptr<PreviewServer>> second = PreviewServer::start(temp.path(), first.value()->port());
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.error().displayText(), "Filesystem error: " + platform::windowsErrorMessage(WSAEADDRINUSE));
}

}  // namespace
}  // namespace orivex::preview
