#pragma once

#include "core/qc_warning.h"
#include "core/subtitle.h"
#include "engine/qc_profile.h"

#include <vector>

// Internal to the engine.
namespace subrook::textcheck {

/// Reports, cue by cue, an empty cue, more lines than the profile allows, and the longest line
/// beyond its characters-per-line warning or error limit. Nothing for a profile without these.
void check(const std::vector<Subtitle>& cues, const QCProfile& profile,
           std::vector<QCWarning>& warnings);

/// True when the profile has a rule this pass checks.
bool applies(const QCProfile& profile);

} // namespace subrook::textcheck
