#pragma once

#include "core/models.h"

namespace loomtide::testing {

/// Step parameters written as JSON text in a test.
inline SettingValue json(const char* text) {
    return SettingValue::parse(text);
}

}  // namespace loomtide::testing
