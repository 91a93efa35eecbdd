// Values kept by fixed-length keys: each key finds its own value, through the table's
// growth, and a key differing in one byte, anywhere, finds none.
#include <gtest/gtest.h>

#include <string>

#include "platform/fixed_key_map.h"

namespace zatrax::platform {
namespace {

TEST(FixedKeyMap, EachKeyFindsItsOwnValueAndNoOtherKeyFindsOne) {
  for (std::size_t length : {3u, 8u, 42u}) {
    SCOPED_TRACE(length);
    FixedKeyMap<int> kept(length);
    auto key = [&](int i) {
      std::string k(length, ' ');
      const std::string n = std::to_string(i);
      k.replace(length - std::min(length, n.size()), std::min(length, n.size()), n.substr(n.size() - std::min(length, n.size())));
      return k;
    };
    auto verdict = [](int i) { return i * 7 + 1; };
    const int n = length == 3 ? 1000 : 5000;  // past the first size of the table
    for (int i = 0; i < n; ++i) {
      ASSERT_EQ(kept.find(key(i).data()), nullptr) << i;
      kept.add(key(i).data(), verdict(i));
    }
    EXPECT_EQ(kept.size(), static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      const int* got = kept.find(key(i).data());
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
}  // namespace zatrax::platform
