// The kept verdicts on code combinations: each key finds its own verdict, through the
// table's growth, and a key differing in one byte, anywhere, finds none.
#include <gtest/gtest.h>

#include <string>

#include "check/code_verdicts.h"

namespace zatrax::check {
namespace {

TEST(CodeVerdicts, EachKeyFindsItsOwnVerdictAndNoOtherKeyFindsOne) {
  for (std::size_t length : {3u, 8u, 42u}) {
    SCOPED_TRACE(length);
    CodeVerdicts kept(length);
    auto key = [&](int i) {
      std::string k(length, ' ');
      const std::string n = std::to_string(i);
      k.replace(length - std::min(length, n.size()), std::min(length, n.size()), n.substr(n.size() - std::min(length, n.size())));
      return k;
    };
    auto verdict = [](int i) {
      ProblemSet p;
      for (std::size_t b = 0; b < kProblemKinds; ++b)
        if ((i >> b) & 1) p.add(allProblems()[b]);
      return p;
    };
    const int n = length == 3 ? 1000 : 5000;  // past the first size of the table
    for (int i = 0; i < n; ++i) {
      ASSERT_EQ(kept.find(key(i).data()), nullptr) << i;
      kept.add(key(i).data(), verdict(i));
    }
    EXPECT_EQ(kept.size(), static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      const ProblemSet* got = kept.find(key(i).data());
      ASSERT_NE(got, nullptr) << i;
      EXPECT_EQ(*got, verdict(i)) << i;
    }
    for (std::size_t at = 0; at < length; ++at) {
      std::string other = key(7);
      other[at] = 'x';
      EXPECT_EQ(kept.find(other.data()), nullptr) << at;
    }
  }
}

}  // namespace
}  // namespace zatrax::check
