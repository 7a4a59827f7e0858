/*
 * Answers the spectrometer and stage calls with constants and keeps no state, so calls may come in
 * any order and none affects a later one. Arguments are ignored except for the variant that
 * getValue clears and the signal that measure hands back.
 */
#include "acquisition/unconnected_instrument.h"

namespace acquisition {

// A null `value` is accepted; the result is 0 either way.
std::int32_t UnconnectedInstrument::getValue(std::int32_t, const QString&, Variant* value) {
  // A caller may hand in a variant it used before; leaving it as it was could pass an old
  // spectrum off as the value of this file.
  if (value) value->clear();
  return 0;
}

std::int32_t UnconnectedInstrument::exec(std::int32_t, std::int32_t, Variant*) { return 0; }

std::int32_t UnconnectedInstrument::save(std::int32_t, const QString&, const QString&) {
  return 0;
}

std::int32_t UnconnectedInstrument::load(const QString&) { return 0; }

std::int32_t UnconnectedInstrument::acq(std::int32_t, double, std::int32_t, double, double) {
  return 0;
}

std::int32_t UnconnectedInstrument::getAcqId() { return kUnconnectedAcqId; }

std::vector<double> UnconnectedInstrument::measure(const SignalUnderLaser& signal) { return signal.y; }

void UnconnectedInstrument::newSlide(std::uint64_t) {}

// The target is dropped: after a move to 250 the status is 0 at once and position still gives 0.0.
std::int32_t UnconnectedInstrument::moveMotor(const QString&, double, const QString&,
                                              std::int32_t) {
  return 0;
}

std::int32_t UnconnectedInstrument::loadConfig(const QString&, std::int32_t) { return 0; }

// Unlike getValue, this leaves the caller's variants as they were.
std::int32_t UnconnectedInstrument::treat(std::int32_t, const QString&, std::int32_t, Variant*,
                                          Variant*, Variant*, Variant*, Variant*, Variant*) {
  return 0;
}

// In waitForActiveSpectrum a 0 counts as a found data set, so saveActiveSpectrum goes on to Save,
// and save above writes no file.
std::int32_t UnconnectedInstrument::getActiveData(const QString&) { return 0; }

std::int32_t UnconnectedInstrument::getMotorStatus(const QString&, std::int32_t) { return 0; }

std::int32_t UnconnectedInstrument::putDataInfo(std::int32_t, const QString&, const QString&,
                                                const QString&) {
  return 0;
}

std::int32_t UnconnectedInstrument::print(std::int32_t) { return 0; }

double UnconnectedInstrument::position(const QString&) const { return 0.0; }

}  // namespace acquisition
