// One run of the tool from the list file to the closing message.
#pragma once

#include <string_view>

#include "generator/console/console.h"
#include "generator/list_reader.h"
#include "generator/name_reading.h"
#include "generator/page_writer.h"
#include "platform/clock.h"
#include "platform/file.h"

namespace pixpage {

inline constexpr std::string_view kEmptyListMessage = "Inga filer funna!!!";
inline constexpr std::string_view kClosingMessage =
    "Alla gif-filer i katalogen kan nu visas i 'mygifs.htm'.";
// A list file shorter than this holds no names worth reading.
inline constexpr std::int64_t kMinimumListSize = 5;

class Driver {
 public:
  // The list and the page are scanned in `scans`.
  Driver(platform::FileSystem& files, platform::Clock& clock, Console& console,
         ScanForm scans = kBaselineScanForm)
      : files_(files),
        clock_(clock),
        console_(console),
        list_(scans),
        names_(files),
        page_(scans) {}

  // Any failure leaves by raise_failure; the files it had open stay open for close_quietly.
  void run();
  // Closes whatever a failed run left open, reporting nothing.
  void close_quietly();

 private:
  platform::FileSystem& files_;
  platform::Clock& clock_;
  Console& console_;
  ListReader list_;
  NameReading names_;
  PageWriter page_;
};

}  // namespace pixpage
