// The new file of a whole-table rewrite: a name no data mask matches, held while written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dbf_table.h"
#include "platform/disk_tools.h"
#include "platform/rewrite_temp.h"
#include "temp_folder.h"

using namespace zatrax::platform;
using zatrax::test::TempFolderTest;

namespace {

// The label becomes the end of the test's name, so it must be unique and hold only letters, digits
// and underscores.
struct NameCase {
  const char* label;
  const char* name;
  bool leftover;
};

class LeftoverNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(LeftoverNameTest, IsRecognised) { EXPECT_EQ(isRewriteLeftover(GetParam().name), GetParam().leftover); }

// Two shapes count as leftovers. The present one turns the table's dot into an underscore and
// closes with a tilde and six characters; the earlier one keeps the dot. ShortTail has five
// characters after the tilde, one too few.
INSTANTIATE_TEST_SUITE_P(
    Names, LeftoverNameTest,
    ::testing::Values(NameCase{"Present", ".~FACT_DB~Ab12Cd", true}, NameCase{"SortedCopy", ".~LIMIT_DBK~000000", true},
                      NameCase{"Earlier", ".FACT.DB.Ab12Cd", true}, NameCase{"EarlierLowerCase", ".fact.dbk.zZ09aA", true},
                      NameCase{"Table", "FACT.DB", false}, NameCase{"ShortTail", ".~FACT_DB~Ab12C", false},
                      NameCase{"NotATable", ".notes.txt.abcdef", false}, NameCase{"UsersOwn", ".profile", false},
                      NameCase{"NoStem", ".~~Ab12Cd", false}),
    [](const auto& info) { return std::string(info.param.label); });

class RewriteFileTest : public TempFolderTest {};

TEST_F(RewriteFileTest, IsHiddenMatchesNoDataMaskAndIsHeldWhileWritten) {
  {
    // The writer lives only in this block and is never committed, so its destructor has run by the
    // time the folder is checked for the last time.
    DbfWriter w(file("FACT.DB"), {numField("ID", 4)});
    auto names = listFolder(dir);
    ASSERT_EQ(names.size(), 1u);
    const std::string& name = names[0];
    EXPECT_TRUE(isHiddenName(name));
    EXPECT_TRUE(isRewriteLeftover(name));
    for (const char* mask : {"*.DB*", "*.LOG*"}) EXPECT_FALSE(matchesMask(name, mask)) << name;
    EXPECT_EQ(name.find(".DB"), std::string::npos) << "the new folder takes names containing .DB";
    // The name was just recognised as a leftover, so only the writer's hold on the file can spare
    // it here.
    EXPECT_TRUE(removeRewriteLeftovers(dir).empty()) << "a running rewrite keeps its file";
    EXPECT_EQ(listFolder(dir).size(), 1u);
  }
  EXPECT_TRUE(listFolder(dir).empty()) << "an unfinished writer leaves nothing";
}

}  // namespace
