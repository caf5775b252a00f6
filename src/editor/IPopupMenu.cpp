/*
 * Keeps the menu's owned item list: every AddItem overload builds an item and funnels into the
 * pointer-taking AddItem, and the text, label and check helpers all go through GetItem, turning
 * its null for a bad index into "", false or no change.
 */
#include "IPopupMenu.h"

#include <cstdio>

IPopupMenu::~IPopupMenu() {
  mMenuItems.Empty(true);
}

IPopupMenuItem* IPopupMenu::AddItem(IPopupMenuItem* pItem, int index) {
  if (!pItem) {
    return nullptr;
  }
  // After this call the caller's pItem may already be deleted; only the returned pointer is
  // usable.
  IPopupMenuItem* added = index == -1 ? mMenuItems.Add(pItem) : mMenuItems.Insert(index, pItem);
  if (!added) {
    delete pItem; // the menu took ownership, even of an item it could not keep
  }
  return added;
}

IPopupMenuItem* IPopupMenu::AddItem(const char* text, int index, int itemFlags) {
  return AddItem(new IPopupMenuItem(text, itemFlags), index);
}

IPopupMenuItem* IPopupMenu::AddItem(const char* text, int index, IPopupMenu* pSubmenu) {
  return AddItem(new IPopupMenuItem(text, pSubmenu), index);
}

IPopupMenuItem* IPopupMenu::AddItem(const char* text, IPopupMenu* pSubmenu) {
  return AddItem(text, -1, pSubmenu);
}

IPopupMenuItem* IPopupMenu::AddSeparator(int index) {
  return AddItem(new IPopupMenuItem("", IPopupMenuItem::kSeparator), index);
}

const char* IPopupMenu::GetItemText(int index) const {
  const IPopupMenuItem* pItem = GetItem(index);
  return pItem ? pItem->GetText() : "";
}

void IPopupMenu::SetPrefix(int style) {
  if (style >= kPrefixNone && style <= kPrefixThreeDigits) {
    mPrefix = style;
  }
}

std::string IPopupMenu::GetItemLabel(int index) const {
  const IPopupMenuItem* pItem = GetItem(index);
  if (!pItem) {
    return "";
  }
  static const char* const kFormats[] = {"", "%1d: ", "%02d: ", "%03d: "};
  char prefix[16] = "";
  if (mPrefix != kPrefixNone) {
    // SetPrefix keeps mPrefix within 0..3, so the index stays inside the table. With two digits,
    // index 4 gives "05: "; the widths are minimums, so a one-digit menu labels index 11 "12: ".
    std::snprintf(prefix, sizeof prefix, kFormats[mPrefix], index + 1);
  }
  return std::string(prefix) + pItem->GetText();
}

bool IPopupMenu::CheckItem(int index, bool state) {
  IPopupMenuItem* pItem = GetItem(index);
  if (!pItem) {
    return false;
  }
  pItem->SetChecked(state);
  return true;
}

void IPopupMenu::CheckItemAlone(int index) {
  // Checking the index first keeps a bad index from unchecking every item.
  if (!GetItem(index)) {
    return;
  }
  for (int i = 0; i < GetNItems(); ++i) {
    GetItem(i)->SetChecked(i == index);
  }
}

bool IPopupMenu::IsItemChecked(int index) const {
  const IPopupMenuItem* pItem = GetItem(index);
  return pItem && pItem->GetChecked();
}
