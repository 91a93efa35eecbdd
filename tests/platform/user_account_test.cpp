// Where the user's settings live: the XDG rules over the home folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/user_account.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace {

// HOME and XDG_CONFIG_HOME for one test, given back afterwards.
class UserFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The value is copied at once, because a later setenv may invalidate what getenv points to. A
    // variable that was not set stays nullopt, so TearDown removes it again instead of leaving it
    // empty.
    for (auto& [name, value] : saved_)
      if (const char* v = std::getenv(name)) value = v;
  }
  void TearDown() override {
    for (auto& [name, value] : saved_) set(name, value);
  }
  // nullopt removes the variable, while an empty string leaves it set but empty; the Unset and
  // EmptyIsIgnored cases need the two kept apart.
  static void set(const char* name, const std::optional<std::string>& value) {
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
  }

 private:
  std::pair<const char*, std::optional<std::string>> saved_[2] = {{"HOME", {}}, {"XDG_CONFIG_HOME", {}}};
};

struct SettingsCase {
  // Ends up in the generated test's name, so it must be unique among the cases and hold only
  // characters GoogleTest accepts there.
  const char* name;
  std::optional<std::string> xdg;
  const char* expected;
};

class SettingsFolderTest : public UserFoldersTest, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(SettingsFolderTest, FollowsTheXdgRules) {
  set("HOME", std::string("/home/anna"));
  set("XDG_CONFIG_HOME", GetParam().xdg);
  EXPECT_EQ(settingsFolder(), fs::path(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsFolderTest,
                         ::testing::Values(SettingsCase{"Absolute", std::string("/srv/conf"), "/srv/conf"},
                                           SettingsCase{"RelativeIsIgnored", std::string("conf"), "/home/anna/.config"},
                                           SettingsCase{"EmptyIsIgnored", std::string(""), "/home/anna/.config"},
                                           SettingsCase{"Unset", std::nullopt, "/home/anna/.config"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserFoldersTest, WithoutHomeTheAccountsHomeIsTaken) {
  set("HOME", std::string("/home/anna"));
  EXPECT_EQ(homeFolder(), fs::path("/home/anna"));
  set("HOME", std::nullopt);
  // Compared with the account's own entry, since the folder depends on who runs the tests.
  EXPECT_EQ(homeFolder(), currentAccount().home);
  // Two empty paths would also pass the comparison above.
  EXPECT_FALSE(currentAccount().home.empty()) << "the account running the tests has a home folder";
}

}  // namespace
