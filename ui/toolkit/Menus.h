#pragma once
// Menu items and the pop-up menu with an image list. The menu is built fresh
// at each Popup as an owner-drawn Win32 pop-up (so keys sent to its #32768
// window choose items) showing each item's image-list icon and caption.
// Captions are shown as they are: a '&' in a file name is not an accelerator.
#include <windows.h>

#include <memory>
#include <vector>

#include "ui/toolkit/Classes.h"

class TImageList;

class TMenuItem : public TComponent {
public:
  explicit TMenuItem(TComponent* AOwner);

  const String& Caption() const { return FCaption; }
  void SetCaption(const String& Value) { FCaption = Value; }
  const String& Hint() const { return FHint; }
  void SetHint(const String& Value) { FHint = Value; }
  // -1: no image.
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value) { FImageIndex = Value; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }

  // Sub-items, owned by this item; Add appends and returns the item.
  TMenuItem* Add(std::unique_ptr<TMenuItem> Item);
  int Count() const { return static_cast<int>(FItems.size()); }
  TMenuItem* Items(int Index) const { return FItems.at(Index).get(); }
  void Clear() { FItems.clear(); }

  // Runs OnClick with this item as the sender.
  void Click();
  TNotifyEvent OnClick;

private:
  String FCaption;
  String FHint;
  int FImageIndex = -1;
  bool FEnabled = true;
  std::vector<std::unique_ptr<TMenuItem>> FItems;
};

class TAdvPopupMenu : public TComponent {
public:
  explicit TAdvPopupMenu(TComponent* AOwner);
  ~TAdvPopupMenu() override;

  // The root item: its sub-items are the menu's entries.
  TMenuItem* Items() { return &FItems; }
  TImageList* Images() const { return FImages; }
  void SetImages(TImageList* Value) { FImages = Value; }

  // Shows the menu with its top-left corner at the screen point X, Y and
  // returns when it has closed, after the chosen item's OnClick has run.
  void Popup(int X, int Y);
  // Runs just before the menu is shown.
  TNotifyEvent OnPopup;

private:
  static LRESULT CALLBACK WindowProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam);
  void MeasureItem(MEASUREITEMSTRUCT& Measure);
  void DrawItem(const DRAWITEMSTRUCT& Draw);
  HFONT MenuFont();

  TMenuItem FItems;
  TImageList* FImages = nullptr;
  HWND FWindow = nullptr;  // receives the owner-draw messages while the menu is open
  HFONT FFont = nullptr;
};
