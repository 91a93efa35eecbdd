// A path crossing into text and back keeps every byte: UTF-8 names, and names in
// another encoding that a folder copied from elsewhere may hold.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/path_text.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace {

TEST(PathTextTest, UtfEightAndForeignBytesCrossBothWaysUnchanged) {
  for (const std::string& text : {std::string("/home/бухгалтер/ZATRAX"), std::string("/mnt/\x8f\xe0\xae\xa3 dir")}) {
    const fs::path path = pathFromUtf8(text);
    EXPECT_EQ(path.native(), text);
    EXPECT_EQ(pathAsUtf8(path), text);
    EXPECT_EQ(pathAsUtf8(path / "DB"), text + "/DB");
  }
}

}  // namespace
