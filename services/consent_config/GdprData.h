#pragma once

#include <string>
#include <vector>

#include "engine/platform/Json.h"

namespace services {

// One named text of the consent document.
struct GdprTextItem {
    std::string name;
    std::string text;

    friend bool operator==(const GdprTextItem&, const GdprTextItem&) = default;
};
ENGINE_JSON_RECORD(GdprTextItem, name, text)

// The consent document: {"data": [{"name": ..., "text": ...}, ...]}. A missing key keeps
// the record's default (no items, empty texts); a value of another kind fails the read.
struct GdprData {
    std::vector<GdprTextItem> data;
};
ENGINE_JSON_RECORD(GdprData, data)

}  // namespace services
