/*
 * Binds a toolkit image list to the shell's shared system image list of the chosen size and looks
 * up files' icon indexes and icons through SHGetFileInfoW. The constructor and SetIconType both
 * rebind through AttachSystemList, so FIconType must be set before it runs. The list is marked as
 * shared, so the base class never destroys the shell's handle. GetFileIcon overloads all forward
 * to the four-argument form, filling in the current size and no link overlay.
 */
#include "ui/SystemImageList.h"

#include <shellapi.h>

namespace {

UINT SizeFlag(TSysIconType IconType) {
  return IconType == itSmallIcon ? SHGFI_SMALLICON : SHGFI_LARGEICON;
}

const wchar_t* W(const String& S) { return reinterpret_cast<const wchar_t*>(S.c_str()); }

}  // namespace

// Starts with the small icons; SetIconType rebinds to the large list.
TSystemImageList::TSystemImageList(TComponent* AOwner) : TImageList(AOwner), FIconType(itSmallIcon) {
  AttachSystemList();
}

// The shell's list is shared: the base class leaves it alone.
TSystemImageList::~TSystemImageList() = default;

void TSystemImageList::SetIconType(TSysIconType Value) {
  FIconType = Value;
  AttachSystemList();
}

void TSystemImageList::AttachSystemList() {
  // Not bound at design time; SetHandle is also skipped when the shell returns no list.
  if (ComponentState() & csDesigning) return;
  SHFILEINFOW Info{};
  // With SHGFI_SYSICONINDEX the return value is the system image list handle itself; the empty
  // path only serves to obtain it.
  DWORD_PTR List = SHGetFileInfoW(L"", 0, &Info, sizeof Info, SizeFlag(FIconType) | SHGFI_SYSICONINDEX);
  if (!List) return;
  SetHandle(reinterpret_cast<HIMAGELIST>(List));
  SetShareImages(true);
  SetDrawingStyle(dsTransparent);
}

int TSystemImageList::GetImageIndex(const String& AFile) {
  SHFILEINFOW Info{};
  if (SHGetFileInfoW(W(AFile), 0, &Info, sizeof Info, SizeFlag(FIconType) | SHGFI_SYSICONINDEX))
    return Info.iIcon;
  // 0 is also a valid index, so an unknown file shows whatever icon sits first in the list.
  return 0;
}

bool TSystemImageList::GetFileIcon(const String& AFile, std::unique_ptr<TIcon>& Icon) {
  return GetFileIcon(AFile, false, FIconType, Icon);
}

bool TSystemImageList::GetFileIcon(const String& AFile, bool AddIconLinkOverlay,
                                   std::unique_ptr<TIcon>& Icon) {
  return GetFileIcon(AFile, AddIconLinkOverlay, FIconType, Icon);
}

bool TSystemImageList::GetFileIcon(const String& AFile, TSysIconType IconType,
                                   std::unique_ptr<TIcon>& Icon) {
  return GetFileIcon(AFile, false, IconType, Icon);
}

bool TSystemImageList::GetFileIcon(const String& AFile, bool AddIconLinkOverlay,
                                   TSysIconType IconType, std::unique_ptr<TIcon>& Icon) {
  Icon = std::make_unique<TIcon>();
  SHFILEINFOW Info{};
  UINT Flags = SizeFlag(IconType) | SHGFI_SYSICONINDEX | SHGFI_ICON |
               (AddIconLinkOverlay ? SHGFI_LINKOVERLAY : 0);
  if (!SHGetFileInfoW(W(AFile), 0, &Info, sizeof Info, Flags)) {
    // A handle the shell may have filled in is destroyed, since the new TIcon receives nothing on
    // failure.
    if (Info.hIcon) DestroyIcon(Info.hIcon);
    return false;
  }
  Icon->SetHandle(Info.hIcon);
  return true;
}
