// IPopupMenu: a host-neutral popup menu, an ordered list of items (title,
// flags, optional submenu) and the index of the item the user chose.
//
// The editor builds one when it prompts for a parameter with display texts
// and hands it to the platform, which shows it and records the choice here.
// A menu owns its items; an item does not own its submenu. Indices outside
// the list are ignored: getters answer null, "" or false, setters change
// nothing.
#pragma once

#include "Core_PtrList.h"
#include "Core_String.h"

#include <string>

class IPopupMenu;

class IPopupMenuItem {
public:
  enum Flags {
    kNoFlags = 0,
    kDisabled = 1 << 0,
    kTitle = 1 << 1,
    kChecked = 1 << 2,
    kSeparator = 1 << 3
  };

  explicit IPopupMenuItem(const char* text, int flags = kNoFlags)
      : mText(text), mSubmenu(nullptr), mFlags(flags) {}
  IPopupMenuItem(const char* text, IPopupMenu* pSubMenu)
      : mText(text), mSubmenu(pSubMenu), mFlags(kNoFlags) {}

  const char* GetText() const { return mText.Get(); } // "" when empty
  void SetText(const char* text) { mText.Set(text); }
  int GetFlags() const { return mFlags; }
  IPopupMenu* GetSubmenu() const { return mSubmenu; }
  void SetSubmenu(IPopupMenu* pSubmenu) { mSubmenu = pSubmenu; }

  bool GetEnabled() const { return !(mFlags & kDisabled); }
  bool GetChecked() const { return (mFlags & kChecked) != 0; }
  bool GetIsTitle() const { return (mFlags & kTitle) != 0; }
  bool GetIsSeparator() const { return (mFlags & kSeparator) != 0; }
  void SetEnabled(bool state) { SetFlag(kDisabled, !state); }
  void SetChecked(bool state) { SetFlag(kChecked, state); }
  void SetTitle(bool state) { SetFlag(kTitle, state); }

private:
  void SetFlag(int flag, bool on) { mFlags = on ? (mFlags | flag) : (mFlags & ~flag); }

  Core_String mText;
  IPopupMenu* mSubmenu;
  int mFlags;
};

class IPopupMenu {
public:
  // How platforms number items in front of their titles (1-based).
  enum EPrefix {
    kPrefixNone = 0,
    kPrefixOneDigit = 1,
    kPrefixTwoDigits = 2,
    kPrefixThreeDigits = 3
  };

  IPopupMenu() = default;
  // Deletes every item, last first; submenus are left to their owners.
  ~IPopupMenu();
  IPopupMenu(const IPopupMenu&) = delete;
  IPopupMenu& operator=(const IPopupMenu&) = delete;

  // Index -1 appends; any other index inserts at max(index, 0), an index
  // beyond the end appending. The menu owns the item from now on. Returns it,
  // or null (the item deleted) when the list could not grow.
  IPopupMenuItem* AddItem(IPopupMenuItem* pItem, int index = -1);
  IPopupMenuItem* AddItem(const char* text, int index = -1,
                          int itemFlags = IPopupMenuItem::kNoFlags);
  IPopupMenuItem* AddItem(const char* text, int index, IPopupMenu* pSubmenu);
  IPopupMenuItem* AddItem(const char* text, IPopupMenu* pSubmenu);
  IPopupMenuItem* AddSeparator(int index = -1);

  int GetNItems() const { return mMenuItems.GetSize(); }
  IPopupMenuItem* GetItem(int index) const { return mMenuItems.Get(index); }
  // The item's title, "" for an empty title or an index outside the list.
  const char* GetItemText(int index) const;

  // Styles 0..3 only; other values leave the style as it was.
  void SetPrefix(int style);
  int GetPrefix() const { return mPrefix; }
  // The text a platform shows for an item: the numbered prefix of the menu's
  // style (1-based position), then the title. "" for an index outside the list.
  std::string GetItemLabel(int index) const;

  bool CheckItem(int index, bool state);
  // Checks that item and unchecks every other; nothing for an index outside
  // the list.
  void CheckItemAlone(int index);
  bool IsItemChecked(int index) const;

  int GetChosenItemIdx() const { return mChosenItemIdx; }
  void SetChosenItemIdx(int index) { mChosenItemIdx = index; }
  bool GetCanMultiCheck() const { return mCanMultiCheck; }
  void SetMultiCheck(bool multicheck) { mCanMultiCheck = multicheck; }

private:
  int mPrefix = kPrefixNone;
  int mChosenItemIdx = -1;
  bool mCanMultiCheck = false;
  Core_PtrList<IPopupMenuItem> mMenuItems;
};
