// The About box (100), the three pages (132, 149, 150) and the string table.

#include "resources/resource.h"
#include "resources/templates.h"

namespace res {

using K = platform::ControlKind;
using namespace platform;  // style bits

const DialogTemplate& aboutDialog() {
  static const DialogTemplate t{kIddAboutBox,
                                "关于 Celvane",
                                170,
                                62,
                                "宋体",
                                9,
                                kCaption | kSysMenu | kModalFrame | kCentered,
                                {
                                    {-1, K::Picture, "", 14, 14, 21, 20, 0, "Celvane"},
                                    {-1, K::Label, "Celvane 1.0 版", 42, 14, 114, 8},
                                    {kIdOk, K::PushButton, "确定", 113, 41, 50, 14, kDefault | kTabStop},
                                }};
  return t;
}

// The pages float over the main window: the spectrum and Video pages over the plot, the Cell page
// over the record list, each the size of what it covers; their one control fills them whatever
// that size is (the stretch lines just inside the top-left corner).
const DialogTemplate& graphPage() {
  static const DialogTemplate t{kIddGraph, "", 739, 320, "宋体", 9, kBorderless,
                                {{kIdcSpectrometer, K::Custom, "", 0, 0, 739, 320, 0, "Spectrometer"}}, 1, 1};
  return t;
}

const DialogTemplate& picturePage() {
  static const DialogTemplate t{kIddPicture, "", 739, 320, "宋体", 9, kBorderless,
                                {{kIdcPagePicture, K::Picture, "", 0, 0, 739, 320, 0, "Video"}}, 1, 1};
  return t;
}

const DialogTemplate& informationPage() {
  static const DialogTemplate t{kIddInformation, "", 205, 257, "宋体", 9, kBorderless,
                                {{kIdcListInformation, K::List, "", 0, 0, 205, 257, kFullRow | kTabStop, "Cells"}}, 1, 1};
  return t;
}

std::string loadString(int id) {
  switch (id) {
    case kIdsAboutBox: return "关于 Celvane(&A)...";
    default: return {};
  }
}

}  // namespace res
