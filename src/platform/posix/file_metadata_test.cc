#include "platform/posix/file_metadata.h"

#include <gtest/gtest.h>

#include <string>

namespace host {
namespace {

struct ModeCase {
  uint32_t mode;
  bool owner_kept, group_kept;
  uint32_t kept;
};

// Where the group is not kept, the user's own group gets no more than
// everyone else had, nor more than the old group had; the set-user and
// set-group bits go with an owner or a group that is not kept.
TEST(KeptModeTest, NobodyGainsAccess) {
  const ModeCase cases[] = {
      {0600, true, true, 0600},    {06755, true, true, 06755},  {0660, true, false, 0600},
      {0664, true, false, 0644},   {0646, false, false, 0646},  {0676, false, false, 0666},
      {06775, false, true, 02775}, {06775, true, false, 04755}, {0100644, true, true, 0644},
  };
  for (const ModeCase& c : cases) {
    EXPECT_EQ(KeptMode(c.mode, c.owner_kept, c.group_kept), c.kept)
        << std::oct << c.mode << " " << c.owner_kept << c.group_kept;
  }
}

// A stored list: the version, then tag, permission, id for each entry.
std::string List(std::initializer_list<std::initializer_list<uint32_t>> entries) {
  std::string list("\x02\x00\x00\x00", 4);
  for (const auto& entry : entries) {
    const uint32_t* e = entry.begin();
    const uint32_t fields[] = {e[0], e[1]};
    for (uint32_t f : fields)
      list += std::string{static_cast<char>(f & 0xFF), static_cast<char>(f >> 8)};
    for (int i = 0; i < 4; i++) list += static_cast<char>((e[2] >> (8 * i)) & 0xFF);
  }
  return list;
}

constexpr uint32_t kAny = 0xFFFFFFFF;

TEST(KeptAccessListTest, TheOwningGroupGetsNoMoreThanEveryoneElse) {
  // user::rw- user:1000:rw- group::rw- group:50:r-x mask::rwx other::r--
  const std::string list = List(
      {{1, 6, kAny}, {2, 6, 1000}, {4, 6, kAny}, {8, 5, 50}, {0x10, 7, kAny}, {0x20, 4, kAny}});
  std::string kept = list;
  ASSERT_TRUE(KeptAccessList(&kept, true));
  EXPECT_EQ(kept, list);
  ASSERT_TRUE(KeptAccessList(&kept, false));
  EXPECT_EQ(kept, List({{1, 6, kAny},
                        {2, 6, 1000},
                        {4, 4, kAny},
                        {8, 5, 50},
                        {0x10, 7, kAny},
                        {0x20, 4, kAny}}));
}

TEST(KeptAccessListTest, AListInAnotherFormIsRefused) {
  std::string wrong_version = List({{1, 6, kAny}, {4, 6, kAny}, {0x20, 4, kAny}});
  wrong_version[0] = 3;
  std::string cut = List({{1, 6, kAny}, {4, 6, kAny}, {0x20, 4, kAny}});
  cut.pop_back();
  std::string no_others = List({{1, 6, kAny}, {4, 6, kAny}});
  for (std::string* list : {&wrong_version, &cut}) EXPECT_FALSE(KeptAccessList(list, true));
  EXPECT_FALSE(KeptAccessList(&no_others, false));
}

}  // namespace
}  // namespace host
