/*
 * Keeps one process-wide callback; a later registration replaces the earlier, and null removes it.
 */
#include "specimen/console.h"

namespace celvane {
namespace {
AcknowledgementHandler handler = nullptr;
}  // namespace

void setAcknowledgementHandler(AcknowledgementHandler h) { handler = h; }

void waitForAcknowledgement() {
  if (handler) handler();
}

}  // namespace celvane
