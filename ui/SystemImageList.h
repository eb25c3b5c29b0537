#pragma once
// An image list bound to the shell's shared file-icon list (small or large),
// so any control that takes an image list can show the shell icon of any file
// by the file's index. The shell's list is never changed or destroyed here.
#include <memory>

#include "rtl/String.h"
#include "ui/toolkit/Graphics.h"
#include "ui/toolkit/ImgList.h"

enum TSysIconType { itSmallIcon, itLargeIcon };

class TSystemImageList : public TImageList {
public:
  explicit TSystemImageList(TComponent* AOwner);
  ~TSystemImageList() override;

  TSysIconType IconType() const { return FIconType; }
  // Binds again, to the shell's list of the new size.
  void SetIconType(TSysIconType Value);

  // The file's index in the shell's list; 0 (itself a valid index) when the
  // shell does not know the file, for example because it does not exist.
  int GetImageIndex(const String& AFile);

  // Icon always receives a new TIcon, which the caller owns; it holds the
  // shell's icon for the file only when the result is true.
  bool GetFileIcon(const String& AFile, std::unique_ptr<TIcon>& Icon);
  bool GetFileIcon(const String& AFile, bool AddIconLinkOverlay, std::unique_ptr<TIcon>& Icon);
  bool GetFileIcon(const String& AFile, TSysIconType IconType, std::unique_ptr<TIcon>& Icon);
  bool GetFileIcon(const String& AFile, bool AddIconLinkOverlay, TSysIconType IconType,
                   std::unique_ptr<TIcon>& Icon);

private:
  void AttachSystemList();

  TSysIconType FIconType;
};
