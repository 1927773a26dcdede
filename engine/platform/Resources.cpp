/*
 * Resolves extensionless asset paths against one process-wide root folder and reads the matching
 * files whole. A request is normalised first, then joined to the root and tried against the known
 * extensions in order of preference. The root has to be set before loading, since each call
 * resolves against whatever it holds at that moment and nothing is cached. Single loads and
 * listings hand failures back as error values, while the bulk load logs bad paths and unreadable
 * files and returns the rest.
 */
#include "engine/platform/Resources.h"

#include <array>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include "engine/platform/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Extensions a text asset may have, the first winning when both exist.
constexpr std::array<std::string_view, 2> kExtensions = {".json", ".txt"};

// A function-local static is built on first use, so the root exists even for a call made during
// static initialisation. No lock guards it: SetRoot must not overlap a load on another thread.
fs::path& RootPath() {
    static fs::path root;
    return root;
}

// The path as clean components joined by '/', or an error when it could leave the folder.
Result<std::string> Normalize(std::string_view path) {
    auto invalid = [&] { return Error{"invalid resource path: '" + std::string(path) + "'"}; };
    if (path.find('\0') != std::string_view::npos) return invalid();
    if (!path.empty() && path.front() == '/') return invalid();
    std::string clean;
    size_t start = 0;
    // With <= the final component is handled too; start then becomes size + 1 and ends the loop.
    // "Easy//./Level_0" loses its empty and "." parts and becomes "Easy/Level_0".
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        std::string_view part = path.substr(start, slash - start);
        // Matched per component, so a name like "a..b" passes, while "a/../b" is refused even
        // though it would resolve inside the folder.
        if (part == "..") return invalid();
        if (!part.empty() && part != ".") {
            if (!clean.empty()) clean += '/';
            clean += part;
        }
        start = slash + 1;
    }
    return clean;
}

// Index into kExtensions, lower being preferred, or -1 for a file that is not a text asset. Case
// matters: ".JSON" gives -1.
int ExtensionRank(const fs::path& file) {
    std::string ext = file.extension().string();
    for (size_t i = 0; i < kExtensions.size(); ++i) {
        if (ext == kExtensions[i]) return static_cast<int>(i);
    }
    return -1;
}

std::optional<fs::path> FindAsset(const std::string& clean) {
    for (std::string_view ext : kExtensions) {
        // Appended to the string because replace_extension would turn "v1.2" into "v1.json".
        fs::path file = RootPath() / (clean + std::string(ext));
        std::error_code ec;
        if (fs::is_regular_file(file, ec)) return file;
    }
    return std::nullopt;
}

Result<std::string> ReadText(const fs::path& file, std::string_view name) {
    std::ifstream in(file, std::ios::binary);
    std::string text;
    if (in.is_open()) {
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (!in.is_open() || in.bad()) return Error{"cannot read resource: " + std::string(name)};
    return text;
}

}  // namespace

void Resources::SetRoot(fs::path root) {
    RootPath() = std::move(root);
}

const fs::path& Resources::Root() {
    return RootPath();
}

Result<std::string> Resources::LoadText(std::string_view path) {
    Result<std::string> clean = Normalize(path);
    if (!clean) return Error{clean.error()};
    // "." normalises to nothing; going on would look for a file named just ".json" in the root.
    if (clean->empty()) return Error{"resource not found: " + std::string(path)};
    std::optional<fs::path> file = FindAsset(*clean);
    if (!file) return Error{"resource not found: " + std::string(path)};
    return ReadText(*file, path);
}

std::vector<std::pair<std::string, std::string>> Resources::LoadAllText(std::string_view path) {
    std::vector<std::pair<std::string, std::string>> assets;
    Result<std::string> clean = Normalize(path);
    if (!clean) {
        LogError(clean.error());
        return assets;
    }
    const std::string prefix = clean->empty() ? "" : *clean + "/";

    if (!clean->empty()) {
        // A file wins over a folder of the same name, and if it cannot be read the folder is not
        // tried instead.
        if (std::optional<fs::path> file = FindAsset(*clean)) {
            Result<std::string> text = ReadText(*file, *clean);
            if (text) {
                assets.emplace_back(*clean, std::move(text).value());
            } else {
                LogError(text.error());
            }
            return assets;
        }
    }

    std::error_code ec;
    fs::directory_iterator it(RootPath() / *clean, ec);
    if (ec) return assets;
    // name -> best file for it; the map keeps names sorted.
    std::map<std::string, std::pair<int, fs::path>> found;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        std::error_code typeError;
        if (!entry.is_regular_file(typeError)) continue;
        int rank = ExtensionRank(entry.path());
        if (rank < 0) continue;
        std::string name = entry.path().stem().string();
        auto [pos, inserted] = found.try_emplace(name, rank, entry.path());
        // Directory order is unspecified, so rank decides: "a.json" (0) replaces an "a.txt" (1)
        // seen earlier, never the reverse.
        if (!inserted && rank < pos->second.first) pos->second = {rank, entry.path()};
    }
    for (auto& [name, best] : found) {
        Result<std::string> text = ReadText(best.second, prefix + name);
        if (!text) {
            LogError(text.error());
            continue;
        }
        assets.emplace_back(prefix + name, std::move(text).value());
    }
    return assets;
}

Result<std::vector<std::string>> Resources::List(std::string_view path) {
    Result<std::string> clean = Normalize(path);
    if (!clean) return Error{clean.error()};
    std::error_code ec;
    fs::directory_iterator it(RootPath() / *clean, ec);
    if (ec) return Error{"resource folder not found: " + std::string(path)};
    // Merges "a.json" and "a.txt" into one "a". The order is by character, so "Level_10" comes
    // before "Level_2".
    std::set<std::string> names;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError) || ExtensionRank(it->path()) < 0) continue;
        names.insert(it->path().stem().string());
    }
    if (ec) return Error{"cannot list the resource folder " + std::string(path)};
    return std::vector<std::string>(names.begin(), names.end());
}

}  // namespace engine
