#include "app/UnpackJob.h"

#include "ui/Unit1.h"
#include "ui/toolkit/Application.h"
#include "ui/toolkit/Themes.h"

void RunUnpackJob(const String& ZipFile, const String& TargetDir)
{
  Application->Initialize();
  Application->SetMainFormOnTaskBar(true);
  // Before any window exists, so every window is made in the style.
  TStyleManager::TrySetStyle(u"Windows10");
  Application->CreateForm(Form1);
  Form1->FZipFile = ZipFile;
  Form1->FTargetDir = TargetDir;
  Application->Run();
}
