#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/platform/Result.h"

namespace engine {

// Text assets shipped with the game under <assets>/Resources, addressed by a path relative
// to that folder without the extension ("Easy/Level_0" is Easy/Level_0.json or, failing
// that, Easy/Level_0.txt). Paths that are absolute or contain ".." are refused, so nothing
// outside the folder can be read. Missing assets are error values and are not logged here.
class Resources {
  public:
    static void SetRoot(std::filesystem::path root);
    static const std::filesystem::path& Root();

    static Result<std::string> LoadText(std::string_view path);
    // The asset at `path`, or every asset directly in the folder `path` sorted by name, as
    // (resource path without extension, text). Nothing found gives an empty list; an empty
    // path means the Resources folder itself.
    static std::vector<std::pair<std::string, std::string>> LoadAllText(std::string_view path);
    // The names, without extension, of the text assets directly in the folder `path`, sorted
    // and each once; nothing is read, so a large folder costs one directory listing. Refuses
    // the paths LoadText refuses; a folder that is not there is an error.
    static Result<std::vector<std::string>> List(std::string_view path);
};

}  // namespace engine
