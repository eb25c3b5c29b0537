// The shell's file-icon list as the menu of extracted programs uses it.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>
#include <unknwn.h>

#include <memory>

#include "ui/SystemImageList.h"

namespace {

HIMAGELIST ShellList(TSysIconType Type) {
  SHFILEINFOW Info{};
  return reinterpret_cast<HIMAGELIST>(SHGetFileInfoW(
      L"", 0, &Info, sizeof Info,
      SHGFI_SYSICONINDEX | (Type == itSmallIcon ? SHGFI_SMALLICON : SHGFI_LARGEICON)));
}

SIZE ListIconSize(HIMAGELIST List) {
  int Width = 0, Height = 0;
  ImageList_GetIconSize(List, &Width, &Height);
  return SIZE{Width, Height};
}

String TempPath(const char16_t* Name) {
  wchar_t Folder[MAX_PATH];
  GetTempPathW(MAX_PATH, Folder);
  return String(reinterpret_cast<const char16_t*>(Folder)) + Name;
}

String OwnExecutable() {
  wchar_t Path[MAX_PATH];
  GetModuleFileNameW(nullptr, Path, MAX_PATH);
  return reinterpret_cast<const char16_t*>(Path);
}

const String MissingFile = TempPath(u"qe-no-such-file-5b1c\\program.exe");

}  // namespace

TEST(SystemImageList, BindsToTheShellsSmallList) {
  HIMAGELIST Small = ShellList(itSmallIcon);
  ASSERT_NE(Small, nullptr) << "the shell offers no file-icon list here";
  TSystemImageList List(nullptr);
  EXPECT_EQ(List.IconType(), itSmallIcon);
  EXPECT_EQ(List.Handle(), Small);
  EXPECT_TRUE(List.ShareImages());
  EXPECT_EQ(List.DrawingStyle(), dsTransparent);
  EXPECT_EQ(List.Width(), ListIconSize(Small).cx);
  EXPECT_EQ(List.Height(), ListIconSize(Small).cy);
  EXPECT_GT(List.Count(), 0);
}

TEST(SystemImageList, ImageIndexOfMissingAndExistingFiles) {
  TSystemImageList List(nullptr);
  EXPECT_EQ(List.GetImageIndex(MissingFile), 0);

  // What the shell answers for real files: a folder has its own icon (not
  // the 0 of a failure), a program one of the list (Wine gives programs the
  // generic image 0, Windows their own).
  int Folder = List.GetImageIndex(TempPath(u""));
  EXPECT_GT(Folder, 0);
  EXPECT_LT(Folder, List.Count());
  int Program = List.GetImageIndex(OwnExecutable());
  EXPECT_GE(Program, 0);
  EXPECT_LT(Program, List.Count());
}

// The shell's lists are reference-counted objects; a reference of the test's
// own keeps them alive, so a release by the component shows in the count
// instead of leaving a dangling handle.
class TListReference {
public:
  explicit TListReference(HIMAGELIST List) {
    using TQuery = HRESULT(WINAPI*)(HIMAGELIST, REFIID, void**);
    auto Query = reinterpret_cast<TQuery>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"comctl32.dll"), "HIMAGELIST_QueryInterface")));
    if (Query) Query(List, IID_IUnknown, reinterpret_cast<void**>(&FObject));
  }
  ~TListReference() {
    if (FObject) FObject->Release();
  }
  bool Valid() const { return FObject != nullptr; }
  ULONG Count() const {
    FObject->AddRef();
    return FObject->Release();
  }

private:
  IUnknown* FObject = nullptr;
};

TEST(SystemImageList, FreeingLeavesTheShellsListIntact) {
  HIMAGELIST Small = ShellList(itSmallIcon), Large = ShellList(itLargeIcon);
  int Count = ImageList_GetImageCount(Small);
  ASSERT_GT(Count, 0);
  TListReference SmallRef(Small), LargeRef(Large);
  if (!SmallRef.Valid() || !LargeRef.Valid())
    GTEST_SKIP() << "these common controls give no reference to an image list";

  // One freed directly, one freed by its owner after having been switched to
  // the large list and back. (Asking the shell may itself take references,
  // so the counts are read after all the asking.)
  auto Direct = std::make_unique<TSystemImageList>(nullptr);
  auto Owner = std::make_unique<TComponent>(nullptr);
  auto* Owned = Owner->CreateComponent<TSystemImageList>();
  Owned->SetIconType(itLargeIcon);
  Owned->SetIconType(itSmallIcon);
  ULONG SmallCount = SmallRef.Count(), LargeCount = LargeRef.Count();
  Direct.reset();
  Owner.reset();
  EXPECT_EQ(SmallRef.Count(), SmallCount);
  EXPECT_EQ(LargeRef.Count(), LargeCount);
  for (TSysIconType Type : {itSmallIcon, itLargeIcon}) {
    HIMAGELIST Shell = ShellList(Type);
    EXPECT_GE(ImageList_GetImageCount(Shell), Count) << "list of type " << Type;
    EXPECT_GT(ListIconSize(Shell).cx, 0) << "list of type " << Type;
  }
  EXPECT_EQ(ShellList(itSmallIcon), Small);
  // A new list still binds and shows icons.
  TSystemImageList Again(nullptr);
  EXPECT_EQ(Again.Handle(), Small);
  EXPECT_GE(Again.Count(), Count);
}

TEST(SystemImageList, SwitchingIconTypeRebinds) {
  HIMAGELIST Small = ShellList(itSmallIcon), Large = ShellList(itLargeIcon);
  ASSERT_NE(Small, Large);
  TSystemImageList List(nullptr);

  List.SetIconType(itLargeIcon);
  EXPECT_EQ(List.IconType(), itLargeIcon);
  EXPECT_EQ(List.Handle(), Large);
  EXPECT_EQ(List.Width(), ListIconSize(Large).cx);
  EXPECT_GT(List.Width(), ListIconSize(Small).cx);

  List.SetIconType(itSmallIcon);
  EXPECT_EQ(List.Handle(), Small);
  EXPECT_EQ(List.Width(), ListIconSize(Small).cx);
  EXPECT_EQ(List.Height(), ListIconSize(Small).cy);
  EXPECT_TRUE(List.ShareImages());
}

TEST(SystemImageList, FileIconForms) {
  TSystemImageList List(nullptr);
  List.SetIconType(itLargeIcon);
  const int SmallSize = ListIconSize(ShellList(itSmallIcon)).cx;
  const int LargeSize = ListIconSize(ShellList(itLargeIcon)).cx;
  using TForm = bool (*)(TSystemImageList&, const String&, std::unique_ptr<TIcon>&);
  struct TCase {
    const char* Name;
    TForm Call;
    int Size;  // the icon type that the form passes on shows in the icon's size
  };
  const TCase Cases[] = {
      {"file", [](TSystemImageList& L, const String& F, std::unique_ptr<TIcon>& I) {
         return L.GetFileIcon(F, I); }, LargeSize},
      {"file+overlay", [](TSystemImageList& L, const String& F, std::unique_ptr<TIcon>& I) {
         return L.GetFileIcon(F, true, I); }, LargeSize},
      {"file+small", [](TSystemImageList& L, const String& F, std::unique_ptr<TIcon>& I) {
         return L.GetFileIcon(F, itSmallIcon, I); }, SmallSize},
      {"full form", [](TSystemImageList& L, const String& F, std::unique_ptr<TIcon>& I) {
         return L.GetFileIcon(F, false, itSmallIcon, I); }, SmallSize},
  };
  for (const TCase& Case : Cases) {
    std::unique_ptr<TIcon> Icon;
    EXPECT_TRUE(Case.Call(List, OwnExecutable(), Icon)) << Case.Name;
    ASSERT_NE(Icon, nullptr) << Case.Name;
    EXPECT_FALSE(Icon->Empty()) << Case.Name;
    EXPECT_EQ(Icon->Width(), Case.Size) << Case.Name;

    // A missing file: false, and still an icon object, empty, for the caller to free.
    std::unique_ptr<TIcon> Missing;
    EXPECT_FALSE(Case.Call(List, MissingFile, Missing)) << Case.Name;
    ASSERT_NE(Missing, nullptr) << Case.Name;
    EXPECT_TRUE(Missing->Empty()) << Case.Name;
  }
}
