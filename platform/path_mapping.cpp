// Hands the drive mapping to the standard-library image and specimen code, which opens its files
// through celvane::hostPath.

#include "imaging/host_path.h"
#include "platform/paths.h"

namespace platform {

namespace {
std::string mapForImaging(const std::string& name) { return toHostPath(name); }
}  // namespace

void installPathMapping() { celvane::setHostPathMapper(&mapForImaging); }

}  // namespace platform
