/*
 * Stores values as encrypted files, one per name. Save calls turn a value into text and end in
 * WriteFile; Load calls start from ReadTextFile, through _ReadForParse, and turn the text back.
 * The integer and string tables are cached in memory after their first successful load, and each
 * Set call rewrites its whole table file. _damaged links the two directions: a failed parse
 * records the name, and the next write of that name moves the old file away before replacing it.
 */
#include "kit/DataManager.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/platform/Log.h"
#include "kit/CryptographyManager.h"

namespace kit {
namespace {

namespace fs = std::filesystem;

// Booleans share the integer table, so the boolean "a" and the integer "bool_a" are the same
// entry.
constexpr std::string_view kBoolPrefix = "bool_";
constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::uint64_t kTicksPerDay = 86'400ULL * kTicksPerSecond;

std::string Quoted(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

// The reason is logged as given, so callers must keep decrypted text out of it.
void LogReadFailure(std::string_view filename, std::string_view reason) {
    engine::LogError("DataManager: cannot read " + Quoted(filename) + ": " + std::string(reason) +
                     "; reading the default");
}

// UTC "yyyyMMddTHHmmssZ", for the names of files set aside.
std::string Stamp(const engine::DateTime& utc) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02dT%02d%02d%02dZ", utc.Year(), utc.Month(),
                  utc.Day(), utc.Hour(), utc.Minute(), utc.Second());
    return buffer;
}

engine::Result<std::string> ReadWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return engine::Error{"cannot open the file"};
    std::ostringstream content;
    content << in.rdbuf();
    // Tests the input stream, not content: copying an empty file sets the fail bit on content, yet
    // an empty file should read as "".
    if (in.bad()) return engine::Error{"cannot read the file"};
    return content.str();
}

// The whole text must be consumed: "1.5x" stops at the x and is refused, as are an empty text and
// a value out of range.
template <class Number>
bool ParseNumber(std::string_view text, Number& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// On failure out may hold a partial value, so callers must drop it. They ask for at most 8 digits,
// which cannot overflow.
bool Digits(std::string_view text, size_t pos, size_t count, std::uint64_t& out) {
    if (pos + count > text.size()) return false;
    out = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        out = out * 10 + static_cast<std::uint64_t>(text[i] - '0');
    }
    return true;
}

}  // namespace

std::unique_ptr<DataManager> DataManager::_instance;

// Splits the magnitude into days, whole seconds and leftover ticks. 901,255,000,000 ticks is 1
// day, 3725 seconds and 5,000,000 ticks, written as "1.01:02:05.5".
std::string TimeSpanText(TimeSpan span) {
    const std::int64_t ticks = span.count();
    // Magnitude in unsigned arithmetic: the most negative span has no positive counterpart.
    std::uint64_t t =
        ticks < 0 ? 0 - static_cast<std::uint64_t>(ticks) : static_cast<std::uint64_t>(ticks);
    const std::uint64_t days = t / kTicksPerDay;
    t %= kTicksPerDay;
    const std::uint64_t fraction = t % kTicksPerSecond;
    std::uint64_t seconds = t / kTicksPerSecond;
    char buffer[64];
    // n is the running write position; each later piece starts there and overwrites the previous
    // terminator.
    int n = std::snprintf(buffer, sizeof buffer, "%s", ticks < 0 ? "-" : "");
    if (days > 0)
        n += std::snprintf(buffer + n, sizeof buffer - n, "%llu.",
                           static_cast<unsigned long long>(days));
    n += std::snprintf(buffer + n, sizeof buffer - n, "%02llu:%02llu:%02llu",
                       static_cast<unsigned long long>(seconds / 3600),
                       static_cast<unsigned long long>(seconds / 60 % 60),
                       static_cast<unsigned long long>(seconds % 60));
    if (fraction > 0) {
        std::snprintf(buffer + n, sizeof buffer - n, ".%07llu",
                      static_cast<unsigned long long>(fraction));
    }
    std::string text = buffer;
    // Trims ".5000000" to ".5". The guard matters: without a fraction the loop would eat the zeros
    // of "00:00:00". A non-zero fraction digit always stops it.
    if (fraction > 0) {
        while (text.back() == '0') text.pop_back();
    }
    return text;
}

// Reads an optional sign, optional days, a fixed-width clock and an optional fraction, moving pos
// past each part, then range-checks the total.
engine::Result<TimeSpan> ParseTimeSpan(std::string_view text) {
    const engine::Error bad{"not a time span: expected [-][d.]hh:mm:ss[.fffffff]"};
    size_t pos = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) ++pos;
    std::uint64_t days = 0;
    const size_t colon = text.find(':', pos);
    const size_t dot = text.find('.', pos);
    // Only a dot before the first colon ends a day count: in "1.01:02:05" it does, in "01:02:05.5"
    // it starts the fraction. With no colon at all, the clock check below rejects the text.
    if (dot != std::string_view::npos && dot < colon) {
        const size_t count = dot - pos;
        if (count == 0 || count > 8 || !Digits(text, pos, count, days)) return bad;
        // Checked before multiplying: 8 digits of days overflow 64 bits of ticks.
        if (days > std::numeric_limits<std::int64_t>::max() / kTicksPerDay) {
            return engine::Error{"time span out of range"};
        }
        pos = dot + 1;
    }
    std::uint64_t h = 0, m = 0, s = 0, fraction = 0;
    // Each length test comes before the separator it protects, and short-circuiting keeps text[pos
    // + 2] and text[pos + 5] inside the view.
    if (!Digits(text, pos, 2, h) || text.size() <= pos + 2 || text[pos + 2] != ':' ||
        !Digits(text, pos + 3, 2, m) || text.size() <= pos + 5 || text[pos + 5] != ':' ||
        !Digits(text, pos + 6, 2, s)) {
        return bad;
    }
    if (h > 23 || m > 59 || s > 59) return bad;
    pos += 8;
    if (pos < text.size()) {
        if (text[pos] != '.') return bad;
        const size_t count = text.size() - pos - 1;
        if (count == 0 || count > 7 || !Digits(text, pos + 1, count, fraction)) return bad;
        // Scales the digits to ticks: ".5" reads as 5 and is multiplied by ten six times to
        // 5,000,000.
        for (size_t i = count; i < 7; ++i) fraction *= 10;
    }
    // Cannot wrap: days is at most 10,675,199 after the check above and the rest is under one day,
    // so the sum stays far below 2^64.
    const std::uint64_t magnitude =
        days * kTicksPerDay + ((h * 60 + m) * 60 + s) * kTicksPerSecond + fraction;
    // The negative side reaches one tick further, which lets the lowest TimeSpan written by
    // TimeSpanText be read back.
    const std::uint64_t limit =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
    if (magnitude > limit) return engine::Error{"time span out of range"};
    return TimeSpan(negative ? static_cast<std::int64_t>(0 - magnitude)
                             : static_cast<std::int64_t>(magnitude));
}

std::string NumberText(double value) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminator, so the length comes from end. A failed conversion gives "",
    // which the number loaders read as 0.
    return std::string(buffer, ec == std::errc() ? end : buffer);
}

std::string NumberText(long double value) {
    char buffer[128];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, ec == std::errc() ? end : buffer);
}

// The constructor is private, so std::make_unique could not call it.
DataManager& DataManager::instance() {
    if (!_instance) _instance.reset(new DataManager());
    return *_instance;
}

// Drops the cached tables and the names in _damaged without writing anything; the Set calls save
// as they go.
void DataManager::Dispose() {
    _instance.reset();
}

fs::path DataManager::DataDirectory() const {
    const fs::path& base = engine::Application::persistentDataPath();
    // Joining onto an empty base would give a relative path and put the files in the working
    // directory.
    if (base.empty()) return {};
    return base / (_prefix + "_data");
}

// The integer table "_dictInt", for example, lives in "X2RpY3RJbnQ=". Only builds the path;
// PrepareDirectory creates the folder.
fs::path DataManager::FilePath(std::string_view filename) const {
    fs::path dir = DataDirectory();
    if (dir.empty()) return {};
    return dir / CryptographyManager::ToBase64(filename);
}

namespace {

// The directory for a read or write, created when missing.
engine::Result<fs::path> PrepareDirectory(const fs::path& dir) {
    if (dir.empty()) return engine::Error{"the game has no data folder"};
    std::error_code ec;
    fs::create_directories(dir, ec);
    // Success is judged by ec, because create_directories also returns false when the folder
    // already exists.
    if (ec) return engine::Error{"cannot create " + dir.string() + ": " + ec.message()};
    return dir;
}

}  // namespace

// WriteFile calls this before it replaces anything. Every overwrite therefore reads and decrypts
// the old file first, unless its name is already in _damaged.
engine::Status DataManager::_SetAsideIfUnreadable(std::string_view filename, const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return engine::Status::Ok();
    // Text that decrypts but does not parse for its type would pass the decryption test below;
    // only _damaged knows about it.
    bool unreadable = _damaged.count(filename) > 0;
    if (!unreadable) {
        engine::Result<std::string> content = ReadWholeFile(path);
        unreadable = !content || !CryptographyManager::instance()
                                      .DecryptString(*content, engine::Device::uniqueIdentifier())
                                      .ok();
    }
    if (!unreadable) return engine::Status::Ok();
    const std::string base = path.string() + ".damaged-" + Stamp(engine::DateTime::UtcNow());
    fs::path aside = base;
    // The stamp has whole seconds, so a second file set aside within the same second gets "-1",
    // then "-2", and never replaces the first.
    for (int n = 1; fs::exists(aside, ec); ++n) aside = base + "-" + std::to_string(n);
    fs::rename(path, aside, ec);
    if (ec) {
        // Replacing it now would lose it: refuse the write instead.
        return engine::Error{"cannot set the unreadable file aside: " + ec.message()};
    }
    engine::LogError("DataManager: the unreadable file of " + Quoted(filename) + " was kept as " +
                     aside.filename().string());
    // Cleared only after the rename succeeded, so a failed attempt is repeated on the next write.
    _damaged.erase(std::string(filename));
    return engine::Status::Ok();
}

// The old file is checked first, then the text is encrypted, written to the temporary file and
// moved into place. Each failure is logged once by fail and returned.
engine::Status DataManager::WriteFile(std::string_view text, std::string_view filename) {
    auto fail = [&](const std::string& reason) {
        engine::LogError("DataManager: cannot write " + Quoted(filename) + ": " + reason);
        return engine::Status(engine::Error{reason});
    };
    engine::Result<fs::path> dir = PrepareDirectory(DataDirectory());
    if (!dir) return fail(dir.error());
    const fs::path path = FilePath(filename);
    if (engine::Status aside = _SetAsideIfUnreadable(filename, path); !aside) {
        return fail(aside.error());
    }
    engine::Result<std::string> cipher =
        CryptographyManager::instance().EncryptString(text, engine::Device::uniqueIdentifier());
    if (!cipher) return fail(cipher.error());

    // Written beside the file and renamed over it, so a crash never leaves half a file.
    fs::path temp = path;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << *cipher;
        // Output is buffered, so a full disk may show only here; the test below then covers
        // opening, writing and flushing together. The enclosing block closes the stream before the
        // rename.
        out.flush();
        if (!out) {
            std::error_code ec;
            fs::remove(temp, ec);
            return fail("cannot write " + temp.filename().string());
        }
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        fs::remove(temp, ec);
        return fail("cannot replace the file: " + ec.message());
    }
    return engine::Status::Ok();
}

// Separates three outcomes: an error, "" for a missing file, and the text. Failures here are not
// added to _damaged, because _SetAsideIfUnreadable finds them again by decrypting.
engine::Result<std::string> DataManager::ReadTextFile(std::string_view filename) {
    auto fail = [&](const std::string& reason) {
        LogReadFailure(filename, reason);
        return engine::Result<std::string>(engine::Error{reason});
    };
    engine::Result<fs::path> dir = PrepareDirectory(DataDirectory());
    if (!dir) return fail(dir.error());
    const fs::path path = FilePath(filename);
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        // exists returns false both for a missing file and for a failed query; only ec tells them
        // apart, and just the first may read as "".
        if (ec) return fail(ec.message());
        return std::string();
    }
    engine::Result<std::string> content = ReadWholeFile(path);
    if (!content) return fail(content.error());
    engine::Result<std::string> text =
        CryptographyManager::instance().DecryptString(*content, engine::Device::uniqueIdentifier());
    if (!text) return fail(text.error());
    return text;
}

// Reads and decrypts the whole file on each call. True does not promise that the text parses for a
// given type.
bool DataManager::HasKey(std::string_view key) {
    engine::Result<std::string> text = ReadTextFile(key);
    return text.ok() && !text->empty();
}

std::optional<std::string> DataManager::_ReadForParse(std::string_view filename) {
    engine::Result<std::string> text = ReadTextFile(filename);
    if (!text) return std::nullopt;
    return std::move(text).value();
}

void DataManager::_ParseFailed(std::string_view filename, std::string_view reason) {
    // A parser's "last read: '...'" quotes the decrypted text; the log must not.
    if (size_t quote = reason.find("; last read:"); quote != std::string_view::npos) {
        reason = reason.substr(0, quote);
    }
    LogReadFailure(filename, reason);
    // The mark depends on the type asked for: LoadDouble on a file holding {"value":5} marks it
    // too, and the next write of that name sets it aside.
    _damaged.insert(std::string(filename));
}

// A missing file counts as loaded and caches an empty table. On false the cache stays unset, which
// SetInt and GetInt handle differently.
bool DataManager::_EnsureIntTable() {
    if (_dictInt) return true;
    std::optional<std::map<std::string, int>> stored =
        _TryLoadDictionary<std::string, int>(_KEY_DICT_INT);
    if (!stored) return false;
    // Copied entry by entry because the member map uses std::less<>, which permits lookup by
    // string_view, and so has another type than the loaded map.
    _dictInt.emplace(stored->begin(), stored->end());
    return true;
}

bool DataManager::_EnsureStringTable() {
    if (_dictString) return true;
    std::optional<std::map<std::string, std::string>> stored =
        _TryLoadDictionary<std::string, std::string>(_KEY_DICT_STR);
    if (!stored) return false;
    _dictString.emplace(stored->begin(), stored->end());
    return true;
}

engine::Status DataManager::SetInt(std::string_view key, int value) {
    // A table that does not read starts empty; its file is set aside by the write.
    if (!_EnsureIntTable()) _dictInt.emplace();
    // Memory changes before the save, so after a failed write GetInt still returns the new value,
    // and the next SetInt tries to store it again.
    _dictInt->insert_or_assign(std::string(key), value);
    return SaveDictionary(*_dictInt, _KEY_DICT_INT);
}

// While the file is unreadable, each call reads it again and logs again. The default is returned
// but never added to the table.
int DataManager::GetInt(std::string_view key, int defaultValue) {
    if (!_EnsureIntTable()) return defaultValue;
    auto it = _dictInt->find(key);
    return it == _dictInt->end() ? defaultValue : it->second;
}

engine::Status DataManager::SetBool(std::string_view key, bool value) {
    return SetInt(std::string(kBoolPrefix) + std::string(key), value ? 1 : 0);
}

bool DataManager::GetBool(std::string_view key, bool defaultValue) {
    // Only exactly 1 is true: a 5 stored through SetInt under the prefixed key reads as false,
    // whatever the default.
    return GetInt(std::string(kBoolPrefix) + std::string(key), defaultValue ? 1 : 0) == 1;
}

// Follows SetInt: an unreadable table is started afresh, and the entire table is encrypted and
// written on each call.
engine::Status DataManager::SetString(std::string_view key, std::string_view value) {
    if (!_EnsureStringTable()) _dictString.emplace();
    _dictString->insert_or_assign(std::string(key), std::string(value));
    return SaveDictionary(*_dictString, _KEY_DICT_STR);
}

std::string DataManager::GetString(std::string_view key, std::string_view defaultValue) {
    if (!_EnsureStringTable()) return std::string(defaultValue);
    auto it = _dictString->find(key);
    // A stored empty string is returned as it is; the default stands in only for an absent key or
    // an unreadable table.
    return it == _dictString->end() ? std::string(defaultValue) : it->second;
}

// Chosen only for a real double: Save(5, name) picks the template and writes JSON, which
// LoadDouble cannot parse.
engine::Status DataManager::Save(double value, std::string_view filename) {
    return WriteFile(NumberText(value), filename);
}

engine::Status DataManager::Save(long double value, std::string_view filename) {
    return WriteFile(NumberText(value), filename);
}

// Wrapped as a JSON string, since LoadDateTime unwraps it with Load<std::string> before parsing
// the date. Writing the bare text would break that.
engine::Status DataManager::Save(const engine::DateTime& value, std::string_view filename) {
    return WriteFile(engine::json::ToText(WrapperPrimitive<std::string>{value.ToInvariantString()}),
                     filename);
}

engine::Status DataManager::Save(TimeSpan value, std::string_view filename) {
    return WriteFile(engine::json::ToText(WrapperPrimitive<std::string>{TimeSpanText(value)}),
                     filename);
}

// A result of 0 may mean a stored zero, a missing file or a failure; only the log tells a failure
// apart.
long double DataManager::LoadDecimal(std::string_view filename) {
    std::optional<std::string> text = _ReadForParse(filename);
    if (!text || text->empty()) return 0;
    long double value = 0;
    if (!ParseNumber(*text, value)) {
        // The text itself stays out of the log: it is what the encryption protects.
        _ParseFailed(filename, "Can't parse to decimal: the stored text of " + Quoted(filename));
        return 0;
    }
    return value;
}

double DataManager::LoadDouble(std::string_view filename) {
    std::optional<std::string> text = _ReadForParse(filename);
    if (!text || text->empty()) return 0;
    double value = 0;
    if (!ParseNumber(*text, value)) {
        _ParseFailed(filename, "Can't parse to double: the stored text of " + Quoted(filename));
        return 0;
    }
    return value;
}

// Parsing has two layers: Load<std::string> unwraps the JSON and marks the file if that fails,
// returning ""; the date text is then parsed here with its own failure report.
engine::DateTime DataManager::LoadDateTime(std::string_view filename) {
    const std::string text = Load<std::string>(filename);
    if (text.empty()) return {};
    engine::Result<engine::DateTime> parsed = engine::DateTime::ParseInvariant(text);
    if (!parsed) {
        _ParseFailed(filename, "not a date-time in the form MM/dd/yyyy HH:mm:ss");
        return {};
    }
    return *parsed;
}

TimeSpan DataManager::LoadTimeSpan(std::string_view filename) {
    engine::Log("DataManager: LoadTimeSpan " + Quoted(filename));
    const std::string text = Load<std::string>(filename);
    if (text.empty()) return TimeSpan::zero();
    engine::Result<TimeSpan> parsed = ParseTimeSpan(text);
    if (!parsed) {
        // Passing this message on is fine for the log, since ParseTimeSpan returns fixed texts
        // that never quote its input.
        _ParseFailed(filename, parsed.error());
        return TimeSpan::zero();
    }
    return *parsed;
}

}  // namespace kit
