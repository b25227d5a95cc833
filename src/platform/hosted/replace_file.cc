/*
 * Clean-up, failure reasons and the reset shared by file replacements.
 */
#include "platform/hosted/replace_file.h"

namespace host {

FileReplacement::~FileReplacement() { Abandon(); }

uint16_t FileReplacement::Fail(uint16_t error, const std::string& reason) {
  reason_ = reason;
  return error;
}

uint16_t FileReplacement::Inspect(const std::string& target) {
  kind_ = TargetKind::kNew;
  final_ = target;
  // Cleared so that a mode from an earlier Inspect does not linger.
  has_mode_ = false;
  return InspectTarget(target);
}

}  // namespace host
