// The popup menu model: where items go, their flags, and bad indices.
#include "IPopupMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Collects every item's text in index order, for comparing with an expected list.
std::vector<std::string> Titles(const IPopupMenu& menu) {
  std::vector<std::string> out;
  for (int i = 0; i < menu.GetNItems(); ++i) {
    out.emplace_back(menu.GetItemText(i));
  }
  return out;
}

TEST(IPopupMenu, ItemsGoWhereTheIndexSays) {
  struct Case {
    int index;
    std::vector<std::string> titles;
  };
  // In each case, "new" is inserted into a, b, c. An index of -1, the current size 3, or anything
  // beyond (10) appends the item. Index 0 or a negative other than -1 (-7) puts it first.
  const Case cases[] = {{-1, {"a", "b", "c", "new"}}, {0, {"new", "a", "b", "c"}},
                        {1, {"a", "new", "b", "c"}},  {3, {"a", "b", "c", "new"}},
                        {10, {"a", "b", "c", "new"}}, {-7, {"new", "a", "b", "c"}}};
  for (const Case& c : cases) {
    IPopupMenu menu;
    for (const char* t : {"a", "b", "c"}) {
      menu.AddItem(t);
    }
    ASSERT_NE(menu.AddItem("new", c.index), nullptr);
    EXPECT_EQ(Titles(menu), c.titles) << c.index;
  }
  // The steps build [separator, "", first, more]: the separator at 0 pushes "first" down, "more"
  // is appended, and the flagged empty item is inserted at 1.
  IPopupMenu menu, sub;
  menu.AddItem("first");
  menu.AddSeparator(0);
  menu.AddItem("more", &sub);
  menu.AddItem("", 1, IPopupMenuItem::kDisabled | IPopupMenuItem::kTitle);
  EXPECT_TRUE(menu.GetItem(0)->GetIsSeparator());
  EXPECT_FALSE(menu.GetItem(1)->GetEnabled());
  EXPECT_TRUE(menu.GetItem(1)->GetIsTitle());
  EXPECT_EQ(menu.GetItem(3)->GetSubmenu(), &sub);
  EXPECT_STREQ(menu.GetItemText(1), "");
}

TEST(IPopupMenu, PrefixesNumberItemsFromOne) {
  IPopupMenu menu;
  // Twelve items make the last number two digits wide, which exercises the padding.
  for (int i = 0; i < 12; ++i) {
    std::string title = "item";
    title += std::to_string(i);
    menu.AddItem(title.c_str());
  }
  struct Case {
    int style;
    std::string first, twelfth;
  };
  // Style 0 shows no number. Styles 1 to 3 number items from 1 and zero-pad to at least 1, 2 or 3
  // digits.
  const Case cases[] = {{0, "item0", "item11"},
                        {1, "1: item0", "12: item11"},
                        {2, "01: item0", "12: item11"},
                        {3, "001: item0", "012: item11"}};
  for (const Case& c : cases) {
    menu.SetPrefix(c.style);
    EXPECT_EQ(menu.GetItemLabel(0), c.first);
    EXPECT_EQ(menu.GetItemLabel(11), c.twelfth);
  }
  menu.SetPrefix(4); // refused: the style stays
  menu.SetPrefix(-1);
  EXPECT_EQ(menu.GetPrefix(), 3);
  // Index 12 is past the end, so the label is empty.
  EXPECT_EQ(menu.GetItemLabel(12), "");
}

TEST(IPopupMenu, ChecksAndBadIndices) {
  IPopupMenu menu;
  for (const char* t : {"a", "b", "c"}) {
    menu.AddItem(t);
  }
  EXPECT_TRUE(menu.CheckItem(0, true));
  EXPECT_TRUE(menu.CheckItem(2, true));
  // Checks item 1 and clears the checks set on items 0 and 2.
  menu.CheckItemAlone(1);
  EXPECT_EQ(
      (std::vector<bool>{menu.IsItemChecked(0), menu.IsItemChecked(1), menu.IsItemChecked(2)}),
      (std::vector<bool>{false, true, false}));
  // Outside the list: nothing happens, nothing is cleared.
  for (int bad : {-1, 3, 1000}) {
    menu.CheckItemAlone(bad);
    EXPECT_FALSE(menu.CheckItem(bad, true));
    EXPECT_FALSE(menu.IsItemChecked(bad));
    EXPECT_EQ(menu.GetItem(bad), nullptr);
    EXPECT_STREQ(menu.GetItemText(bad), "");
  }
  EXPECT_TRUE(menu.IsItemChecked(1));
  // No item has been chosen, so the chosen index is -1.
  EXPECT_EQ(menu.GetChosenItemIdx(), -1);
  // A null item is refused, and the count below shows nothing was added.
  EXPECT_EQ(menu.AddItem(static_cast<IPopupMenuItem*>(nullptr)), nullptr);
  EXPECT_EQ(menu.GetNItems(), 3);
}

} // namespace
