#pragma once
// An image list component around a comctl32 HIMAGELIST. A shared list
// (ShareImages) belongs to someone else and is never destroyed through it.
#include <windows.h>
#include <commctrl.h>

#include "ui/toolkit/Classes.h"

enum TDrawingStyle { dsFocus, dsSelected, dsNormal, dsTransparent };

class TImageList : public TComponent {
public:
  explicit TImageList(TComponent* AOwner);
  ~TImageList() override;

  // An empty list of Width x Height images is made on first use.
  HIMAGELIST Handle();
  bool HandleAllocated() const { return FHandle != nullptr; }
  // Adopts Value; the previous list is destroyed unless it was shared.
  // Width and Height become those of the adopted list.
  void SetHandle(HIMAGELIST Value);

  bool ShareImages() const { return FShareImages; }
  void SetShareImages(bool Value) { FShareImages = Value; }
  TDrawingStyle DrawingStyle() const { return FDrawingStyle; }
  void SetDrawingStyle(TDrawingStyle Value) { FDrawingStyle = Value; }

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  int Count() const;

  // Draws image Index with its top-left corner at X, Y; a disabled image is
  // blended with the background.
  void Draw(HDC DC, int X, int Y, int Index, bool Enabled = true);

private:
  HIMAGELIST FHandle = nullptr;
  bool FShareImages = false;
  TDrawingStyle FDrawingStyle = dsNormal;
  int FWidth = 16;
  int FHeight = 16;
};
