/*
 * Puts the type's name into the fatal message, so the log tells which kind of object was gone.
 */
#include "engine/core/Ref.h"

#include <string>

#include "engine/platform/Log.h"

namespace engine::detail {

void DereferencedMissing(std::string_view type) {
    LogFatal("Ref<" + std::string(type) +
             ">: dereferenced, but the object is missing or destroyed; test the Ref (or use "
             "get()) wherever the object may be gone");
}

}  // namespace engine::detail
