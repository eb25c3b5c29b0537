/*
 * Wraps a comctl32 image list whose handle is made on first use at the current Width x Height, or
 * adopted through SetHandle. The old handle is destroyed on replacement and in the destructor
 * unless ShareImages is set. Draw turns the drawing style into ILD_ flags.
 */
#include "ui/toolkit/ImgList.h"

TImageList::TImageList(TComponent* AOwner) : TComponent(AOwner) {}

TImageList::~TImageList() { SetHandle(nullptr); }

HIMAGELIST TImageList::Handle() {
  if (!FHandle) FHandle = ImageList_Create(FWidth, FHeight, ILC_COLOR32 | ILC_MASK, 0, 4);
  return FHandle;
}

void TImageList::SetHandle(HIMAGELIST Value) {
  // Adopting the handle already held never destroys it.
  if (FHandle && FHandle != Value && !FShareImages) ImageList_Destroy(FHandle);
  FHandle = Value;
  int W = 0, H = 0;
  if (FHandle && ImageList_GetIconSize(FHandle, &W, &H)) {
    FWidth = W;
    FHeight = H;
  }
}

int TImageList::Count() const { return FHandle ? ImageList_GetImageCount(FHandle) : 0; }

void TImageList::Draw(HDC DC, int X, int Y, int Index, bool Enabled) {
  if (!FHandle || Index < 0) return;
  static const UINT Styles[] = {ILD_FOCUS, ILD_SELECTED, ILD_NORMAL, ILD_TRANSPARENT};
  UINT Style = Styles[FDrawingStyle];
  if (!Enabled) Style |= ILD_BLEND50;
  ImageList_Draw(FHandle, Index, DC, X, Y, Style);
}
