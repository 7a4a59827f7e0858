#pragma once
// The X display the window automation tests run on.

#include <string>

namespace celvane_test {

struct TestDisplay {
  std::string name;     // e.g. ":93"; empty when there is none
  std::string problem;  // why there is none
  bool skip = false;    // true: no X server can be had here, so the cases skip instead of failing
};

// The display named by CELVANE_TEST_DISPLAY (waiting up to ten seconds for its server to accept
// connections, since the test command starts it just before the tests). Without that variable, a
// private Xvfb started on first use and stopped when the process exits, or, when Xvfb is not on
// PATH, no display and a reason to skip.
const TestDisplay& testDisplay();

}  // namespace celvane_test
