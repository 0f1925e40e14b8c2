// The hive in memory: names as the registry compares them, and the order of creation.

#include "services/regfile/hive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace halvick::test {
namespace {

using regfile::Hive;
using regfile::Key;
using regfile::Value;

std::vector<std::string> NamesOf(const std::vector<Value>& values) {
  std::vector<std::string> names;
  for (const Value& value : values) names.push_back(value.Name);
  return names;
}

TEST(Hive, NamesMatchInAnyCaseAndKeepTheCaseTheyWereMadeWith) {
  Hive hive;
  hive.Ensure({"Software", "Halvick"});
  hive.Ensure({"SOFTWARE", "halvick", "Maze"});
  EXPECT_EQ(hive.Keys().size(), 4u) << "the root and three keys, none made twice";
  const Key* maze = hive.Find({"software", "HALVICK", "maze"});
  ASSERT_NE(maze, nullptr);
  EXPECT_EQ(hive.PathOf(*maze), (std::vector<std::string>{"Software", "Halvick", "Maze"}));
  EXPECT_EQ(hive.Find({"Software", "Other"}), nullptr);

  Key& key = *hive.Find({"Software", "Halvick", "Maze"});
  EXPECT_TRUE(hive.SetValue(key, "WallColor", 1, {'a'}));
  EXPECT_FALSE(hive.SetValue(key, "WALLCOLOR", 1, {'a'}))
      << "the same type and data change nothing";
  EXPECT_TRUE(hive.SetValue(key, "wallcolor", 1, {'b'}));
  ASSERT_EQ(hive.Values(key).size(), 1u);
  EXPECT_EQ(hive.Values(key)[0], (Value{"WallColor", 1, {'b'}}));
  ASSERT_NE(hive.FindValue(key, "WALLCOLOR"), nullptr);
  EXPECT_TRUE(hive.DeleteValue(key, "wALLcOLOR"));
  EXPECT_FALSE(hive.DeleteValue(key, "WallColor"));
  EXPECT_TRUE(hive.Values(key).empty());
}

TEST(Hive, KeysAndValuesKeepTheOrderOfTheirCreation) {
  Hive hive;
  Key& values = hive.Ensure({"Values"});
  for (const char* name : {"A", "b", "C"}) hive.SetValue(values, name, 1, {});
  hive.SetValue(values, "B", 4, {1});  // written again: keeps its place
  hive.DeleteValue(values, "a");
  hive.SetValue(values, "a", 1, {});  // made again: comes last, in its new case
  EXPECT_EQ(NamesOf(hive.Values(*hive.Find({"Values"}))),
            (std::vector<std::string>{"b", "C", "a"}));

  // Children of two parents made in turn; each parent's enumerate in the order they were made,
  // also when the questions move between the parents.
  for (const char* child : {"p0", "q0", "p1", "q1", "p2"}) {
    hive.Ensure({child[0] == 'p' ? "P" : "Q", child});
  }
  const Key& p = *hive.Find({"P"});
  const Key& q = *hive.Find({"Q"});
  auto childName = [&](const Key& parent, std::size_t index) {
    const Key* child = hive.Child(parent, index);
    return child ? std::string(hive.Name(*child)) : std::string("none");
  };
  const std::vector<std::string> asked = {childName(p, 0), childName(p, 1), childName(q, 0),
                                          childName(p, 2), childName(q, 1), childName(p, 1),
                                          childName(p, 3), childName(q, 2)};
  EXPECT_EQ(asked, (std::vector<std::string>{"p0", "p1", "q0", "p2", "q1", "p1", "none", "none"}));
}

}  // namespace
}  // namespace halvick::test
