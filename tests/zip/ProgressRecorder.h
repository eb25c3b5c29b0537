/*
 * Attach installs a progress callback on a TZipFile that appends each call's sender, file name,
 * header and position to Events, and Positions lists those positions in arrival order.
 */
#pragma once
// Records every progress event of a reader.
#include <cstdint>
#include <vector>

#include "zip/ZipFile.h"

struct TProgressEvent {
  TZipFile* Sender;
  String FileName;
  TZipHeader Header;
  std::int64_t Position;
};

struct TProgressRecorder {
  std::vector<TProgressEvent> Events;

  // The callback captures this, so the recorder must not move or be destroyed while Zip can still
  // report progress.
  void Attach(TZipFile& Zip) {
    Zip.SetOnProgress([this](TZipFile* Sender, const String& FileName, const TZipHeader& Header, std::int64_t Position) {
      Events.push_back({Sender, FileName, Header, Position});
    });
  }
  std::vector<std::int64_t> Positions() const {
    std::vector<std::int64_t> p;
    for (const auto& e : Events) p.push_back(e.Position);
    return p;
  }
};
