#pragma once

#include "core/models.h"

namespace loomtide::ui {

class TemplateDialog;

/// Sets a guided task's set-up dialog to a remembered automation's settings. Settings that are
/// absent, or name a column the new file lacks, leave the dialog's own start state.
void apply_remembered_settings(const TemplateDialog& dialog, const SettingValue& config);

}  // namespace loomtide::ui
