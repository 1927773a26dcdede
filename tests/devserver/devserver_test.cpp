// ninefold-devserver as a process on loopback, driven through the tests' DevServer helper: what
// each path answers, the encodings of the consent document, the configured failures, statuses
// and VPN verdicts, the avatar picture, the request record and its refusals of bad input.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <zlib.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "engine/platform/Http.h"
#include "tests/support/DevServer.h"
#include "tests/support/ReadFile.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

using nlohmann::json;
using testing_support::DevServer;
using testing_support::ReadFile;
using testing_support::RecordedRequest;

// Both addresses serve the same document and obey the same "consent" section of the configuration,
// so tests that cover the document run against each of them.
constexpr const char* kConsent = "/gdpr_consent_games_2/gdpr_game_data_qvx.json";
constexpr const char* kConsentVarrow = "/docs/gdpr_consent.json";

// `data` inflated with zlib told exactly which wrapper to expect (16 + 15 bits: gzip only;
// 15: the zlib format only), so a body in the other format fails.
std::optional<std::string> Inflate(const std::string& data, int windowBits) {
    // Zeroing the stream leaves its allocator hooks null, which zlib takes to mean its default
    // allocators.
    z_stream stream{};
    if (inflateInit2(&stream, windowBits) != Z_OK) return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    std::string out;
    char buffer[4096];
    int result = Z_OK;
    // Each pass offers the whole buffer again and appends only the part that was filled. Z_OK
    // means progress was made; a truncated body ends the loop with Z_BUF_ERROR once the input runs
    // out, so it cannot spin.
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - stream.avail_out);
    }
    inflateEnd(&stream);
    // Both tests are needed: the first rejects a truncated or damaged body, the second one with
    // extra bytes after the end of the compressed stream.
    if (result != Z_STREAM_END || stream.avail_in != 0) return std::nullopt;
    return out;
}

// Every byte but letters and digits as %XX, so the text arrives exactly as written.

class DevServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on without
        // a started server.
        const engine::Status started = server.Start();
        ASSERT_TRUE(started.ok()) << started.error();
    }

    // The reply as sent: no decoding of gzip or deflate on the way.
    httplib::Result Get(const std::string& target, const httplib::Headers& headers = {}) {
        // The port is read at each call, not kept, so requests made after a Stop and Start go to
        // the port then in use.
        httplib::Client client("127.0.0.1", server.port());
        client.set_decompress(false);
        return client.Get(target, headers);
    }
    httplib::Result Send(const std::string& method, const std::string& path,
                         const std::string& body) {
        httplib::Client client("127.0.0.1", server.port());
        // PUT and DELETE are told apart by name and anything else goes out as POST. A DELETE is
        // sent without the body given.
        if (method == "PUT") return client.Put(path, body, "application/json");
        if (method == "DELETE") return client.Delete(path);
        return client.Post(path, body, "application/json");
    }
    int StatusOf(const std::string& target, const httplib::Headers& headers = {}) {
        httplib::Result result = Get(target, headers);
        // -1 means that no reply came at all. No HTTP status has that value, so a comparison with
        // an expected status fails cleanly instead of reading an empty result.
        return result ? result->status : -1;
    }
    // Read from the state folder rather than over HTTP, which gives the tests a reference that
    // does not depend on the replies they check.
    std::string Document() const { return ReadFile(server.stateDir() / "consent_document.json"); }

    DevServer server;
};

TEST_F(DevServerTest, EachPathAnswersWhatTheGameReads) {
    struct Case {
        std::string target;
        const char* type;
        // Looks at the body only; status, content type and encoding are the same question for
        // every row and are checked in the loop below.
        std::function<void(const std::string&)> check;
    };
    const std::string document = Document();
    const Case cases[] = {
        {kConsent, "application/json", [&](const std::string& b) { EXPECT_EQ(b, document); }},
        {kConsentVarrow, "application/json", [&](const std::string& b) { EXPECT_EQ(b, document); }},
        {"/firebase/remote_config.json", "application/json",
         [](const std::string& b) { EXPECT_EQ(json::parse(b), json::object()); }},
        {"/games/sudoku_analytic.txt", "text/plain",
         [](const std::string& b) {
             // The reply is labelled text/plain but has to parse as JSON, with a string under each
             // of these keys. A number there would fail.
             const json text = json::parse(b);
             for (const char* key : {"ba", "ia", "ra", "bi", "ii", "ri"}) {
                 EXPECT_TRUE(text.contains(key) && text[key].is_string()) << key << " in " << b;
             }
         }},
        {"/games/progress?game_id=com.ninefold.sudoku&gaid=ab-12&score=120&is_new_record=True",
         "text/plain", [](const std::string& b) { EXPECT_EQ(b, "ok\n"); }},
        {"/c/s?package=com.ninefold.sudoku&gaid=ab-12", "application/json",
         [](const std::string& b) {
             // The doubled braces matter: they build an object with one member, where a single
             // pair would build a two-element array.
             EXPECT_EQ(json::parse(b), json({{"isValidUser", true}}));
         }},
        {"/graph/1234/picture?width=100&height=100", "image/png",
         [](const std::string& b) { EXPECT_EQ(b.substr(0, 8), "\x89PNG\r\n\x1a\n"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        httplib::Result result = Get(c.target);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200);
        // Only the start is compared, so a charset parameter after the type is accepted.
        EXPECT_TRUE(result->get_header_value("Content-Type").starts_with(c.type))
            << result->get_header_value("Content-Type");
        EXPECT_FALSE(result->has_header("Content-Encoding")) << "none was asked for";
        c.check(result->body);
    }
    // Neighbours of real paths must be unknown, which shows that the server does not answer for a
    // whole folder or for any name below a graph id.
    EXPECT_EQ(StatusOf("/games/other.txt"), 404);
    EXPECT_EQ(StatusOf("/graph/1234/cover"), 404);
    // A known path asked with the wrong method is 405, not 404, and the Allow header has to name
    // the method that works.
    httplib::Result posted = Send("POST", "/c/s", "");
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->status, 405);
    EXPECT_EQ(posted->get_header_value("Allow"), "GET");
}

// The seeded document holds the four texts the panel shows; the partner list is lines
// separated by CR LF, opening and closing with its fixed lines.
TEST_F(DevServerTest, TheSeededDocumentHoldsTheFourTexts) {
    const json document = json::parse(Document());
    std::vector<std::string> names;
    std::string links;
    for (const json& item : document.at("data")) {
        names.push_back(item.at("name").get<std::string>());
        EXPECT_FALSE(item.at("text").get<std::string>().empty()) << names.back();
        if (names.back() == "links_to_partners") links = item.at("text").get<std::string>();
    }
    // Comparing vectors checks the order of the entries as well as their names, and rules out
    // extra or repeated ones.
    EXPECT_EQ(names, (std::vector<std::string>{"main_text", "analytics_text", "ads_text",
                                               "links_to_partners"}));
    EXPECT_TRUE(links.starts_with("Here are links to our partners' privacy policies:\r\n\r\n"))
        << links;
    EXPECT_TRUE(
        links.ends_with("\r\nHow your data makes this game better!\r\n"
                        "Thanks for coming in here!"))
        << links;
    // Looks for a line feed whose previous character is not a carriage return. Two line feeds in a
    // row are caught too, since the first one counts as such a character. A line feed at the very
    // start would not match, but the fixed opening checked above excludes it.
    EXPECT_EQ(std::regex_search(links, std::regex("[^\r]\n")), false) << "every line ends CR LF";
}

TEST_F(DevServerTest, TheDocumentIsEncodedAsTheRequestAllowsPreferringGzip) {
    struct Case {
        const char* accept;
        const char* encoding;  // "" for none
    };
    // A q value only decides whether an encoding is allowed, not which one wins: gzip at 0.2 still
    // beats deflate at 0.9. Names match in any letter case, and x-gzip counts as gzip. A star
    // covers the encodings not named, so with gzip at 0 it leaves deflate. An unreadable q value
    // counts as a refusal.
    const Case cases[] = {
        {"gzip", "gzip"},
        {"deflate", "deflate"},
        {"deflate, gzip", "gzip"},
        {"GZIP;q=0.2, deflate;q=0.9", "gzip"},
        {"x-gzip", "gzip"},
        {"deflate, gzip;q=0", "deflate"},
        {"*", "gzip"},
        {"gzip;q=0, *;q=0.5", "deflate"},
        {"br", ""},
        {"identity", ""},
        {"gzip;q=0, deflate;q=0", ""},
        {"gzip;q=nonsense", ""},
    };
    const std::string document = Document();
    for (const char* path : {kConsent, kConsentVarrow}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(path) + " Accept-Encoding: " + c.accept);
            httplib::Result result = Get(path, {{"Accept-Encoding", c.accept}});
            ASSERT_TRUE(result);
            ASSERT_EQ(result->status, 200);
            // A missing header reads as an empty string, so the rows with "" check that no
            // Content-Encoding was sent.
            EXPECT_EQ(result->get_header_value("Content-Encoding"), c.encoding);
            // Expected on plain replies too: a cache that stored one without it could hand it to a
            // client that asked for another encoding.
            EXPECT_EQ(result->get_header_value("Vary"), "Accept-Encoding");
            const std::string encoding = c.encoding;
            // 16 + 15 makes zlib accept only the gzip wrapper and 15 only the zlib one, so a body
            // that contradicts its own header yields nothing. With no encoding the body is
            // compared as it came.
            const std::optional<std::string> decoded =
                encoding == "gzip"      ? Inflate(result->body, 16 + 15)
                : encoding == "deflate" ? Inflate(result->body, 15)
                                        : std::optional<std::string>(result->body);
            ASSERT_TRUE(decoded) << "the body is not in the " << encoding << " format";
            EXPECT_EQ(*decoded, document);
        }
    }
}

// Both document addresses count down one shared number of failures; the other endpoints are
// untouched, and the count left is what config.json says.
TEST_F(DevServerTest, FailsTheNextRequestsThenAnswers) {
    // The count goes 2, 1, 0: the first address takes one failure, the request to /c/s takes none,
    // and the second address takes the last. From then on both answer 200.
    ASSERT_TRUE(server.Configure({{"consent", {{"fail_next", 2}}}}).ok());
    EXPECT_EQ(StatusOf(kConsent), 503);
    EXPECT_EQ(StatusOf("/c/s?gaid=x"), 200);
    EXPECT_EQ(json::parse(ReadFile(server.stateDir() / "config.json"))["consent"]["fail_next"], 1);
    EXPECT_EQ(StatusOf(kConsentVarrow), 503);
    EXPECT_EQ(StatusOf(kConsent), 200);
    // A second success shows that the count stops at 0 and does not run below it, which the file
    // confirms on the next line.
    EXPECT_EQ(StatusOf(kConsent), 200);
    EXPECT_EQ(json::parse(ReadFile(server.stateDir() / "config.json"))["consent"]["fail_next"], 0);

    // A failure count comes before a status, and a status stays until it is taken back.
    ASSERT_TRUE(server.Configure({{"stats", {{"fail_next", 1}, {"status", 404}}}}).ok());
    EXPECT_EQ(StatusOf("/games/progress"), 503);
    EXPECT_EQ(StatusOf("/games/progress"), 404);
    EXPECT_EQ(StatusOf("/games/progress"), 404);
    // The patch names the status alone.
    ASSERT_TRUE(server.Configure({{"stats", {{"status", 200}}}}).ok());
    EXPECT_EQ(StatusOf("/games/progress"), 200);
}

TEST_F(DevServerTest, AnswersAConfiguredStatusOnEachEndpoint) {
    struct Case {
        const char* section;
        std::string target;
        int status;
    };
    const Case cases[] = {
        {"consent", kConsent, 404},
        {"consent", kConsentVarrow, 500},
        {"remote_config", "/firebase/remote_config.json", 503},
        {"remote_text", "/games/sudoku_analytic.txt", 500},
        {"stats", "/games/progress?game_id=g", 400},
        {"vpn", "/c/s?package=p&gaid=g", 500},
        {"graph", "/graph/7/picture", 404},
    };
    // Each row puts its status back to 200 before the next begins. The two consent rows share one
    // section, and no row may pass or fail because of a setting left by an earlier one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        ASSERT_TRUE(server.Configure({{c.section, {{"status", c.status}}}}).ok());
        httplib::Result result = Get(c.target);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status);
        // Matters for the vpn row: an error reply must not carry a verdict that a client could
        // read while ignoring the status.
        EXPECT_EQ(result->body.find("isValidUser"), std::string::npos);
        ASSERT_TRUE(server.Configure({{c.section, {{"status", 200}}}}).ok());
        EXPECT_EQ(StatusOf(c.target), 200);
    }
}

// The advertising id decides first, then the "vd" header, then the default.
TEST_F(DevServerTest, TheVpnVerdictFollowsTheIdThenTheHeaderThenTheDefault) {
    // Here "vd" maps header values to verdicts and holds an entry for "true" only, so a header of
    // "false" decides nothing and falls through to the default.
    ASSERT_TRUE(server
                    .Configure({{"vpn",
                                 {{"gaid", {{"refused-id", false}, {"vouched-id", true}}},
                                  {"vd", {{"true", false}}}}}})
                    .ok());
    struct Case {
        const char* gaid;
        // nullopt sends no header at all, which is a different case from sending "false".
        std::optional<const char*> vd;
        bool valid;
    };
    // Unlisted ids are valid by default and become invalid with vd "true". The id refused-id stays
    // invalid whatever the header says, and vouched-id stays valid even with vd "true". An empty
    // id is treated like an unlisted one.
    const Case cases[] = {
        {"someone", std::nullopt, true},
        {"someone", "false", true},
        {"someone", "true", false},
        {"refused-id", std::nullopt, false},
        {"refused-id", "false", false},
        {"vouched-id", "true", true},
        {"", "true", false},
        {"", std::nullopt, true},
    };
    auto verdict = [&](const Case& c) {
        httplib::Headers headers;
        if (c.vd) headers.emplace("vd", *c.vd);
        httplib::Result result =
            Get(std::string("/c/s?package=com.ninefold.sudoku&gaid=") + c.gaid, headers);
        EXPECT_TRUE(result && result->status == 200);
        // Without a reply the opposite of the expected verdict is returned, so the caller's
        // comparison fails as well and nothing is read from an empty result.
        return result ? json::parse(result->body).at("isValidUser").get<bool>() : !c.valid;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.gaid) + " vd=" + c.vd.value_or("(none)"));
        EXPECT_EQ(verdict(c), c.valid);
    }
    // Configure merges into what is there: only the default changes, so someone turns invalid
    // while the entry for vouched-id from the first call still holds.
    ASSERT_TRUE(server.Configure({{"vpn", {{"default", false}}}}).ok());
    EXPECT_FALSE(verdict({"someone", std::nullopt, false}));
    EXPECT_TRUE(verdict({"vouched-id", "true", true}));
}

TEST_F(DevServerTest, ThePictureIsAPngOfTheSizeAsked) {
    // IMG_Init returns a mask of the loaders that are ready, so the PNG bit has to be picked out
    // before comparing.
    ASSERT_EQ(IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG, IMG_INIT_PNG) << IMG_GetError();
    struct Case {
        std::string query;
        int width, height;
    };
    // A missing, non-numeric or too large size becomes 100, judged for width and height
    // separately, so width=abc with height=5000 gives 100 by 100. A size of 1 is still taken as
    // asked.
    const Case cases[] = {{"?width=100&height=100", 100, 100},
                          {"?width=64&height=40", 64, 40},
                          {"", 100, 100},
                          {"?width=abc&height=5000", 100, 100},
                          {"?width=1&height=1", 1, 1}};
    // Returns null when there is no reply, the status is not 200 or the body cannot be decoded.
    // Otherwise the caller owns the surface and must free it.
    auto load = [&](const std::string& target) -> SDL_Surface* {
        httplib::Result result = Get(target);
        if (!result || result->status != 200) return nullptr;
        // The stream reads straight from the body without copying it, so the reply has to stay
        // alive until the picture is decoded. The 1 passed to IMG_Load_RW makes it close the
        // stream, even on failure.
        SDL_RWops* bytes =
            SDL_RWFromConstMem(result->body.data(), static_cast<int>(result->body.size()));
        return IMG_Load_RW(bytes, 1);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        SDL_Surface* picture = load("/graph/10158/picture" + c.query);
        // Has to be a fatal check, because the lines below read through the pointer.
        ASSERT_NE(picture, nullptr) << IMG_GetError();
        EXPECT_EQ(picture->w, c.width);
        EXPECT_EQ(picture->h, c.height);
        SDL_FreeSurface(picture);
    }
    // One user's picture is the same every time; another user's differs.
    auto corner = [&](const std::string& id) {
        SDL_Surface* picture = load("/graph/" + id + "/picture?width=8&height=8");
        EXPECT_NE(picture, nullptr);
        // The value is written 0u so that both returns have the same type; a plain 0 would stop
        // the lambda's return type from being deduced.
        if (picture == nullptr) return 0u;
        // The decoder may choose any pixel format, a palette included. Converting to 32 bits per
        // pixel makes the first Uint32 exactly the top left pixel, so that values from different
        // pictures can be compared.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_RGBA32, 0);
        const Uint32 pixel = *static_cast<Uint32*>(rgba->pixels);
        SDL_FreeSurface(rgba);
        SDL_FreeSurface(picture);
        return pixel;
    };
    EXPECT_EQ(corner("alice"), corner("alice"));
    std::set<Uint32> colours;
    // Two ids may happen to share a colour, so the test asks only that the five do not all come
    // out the same.
    for (const char* id : {"alice", "bob", "carol", "dave", "erin"}) colours.insert(corner(id));
    EXPECT_GT(colours.size(), 1u);
    IMG_Quit();
}

TEST_F(DevServerTest, RecordsEachRequestWithItsDecodedQueryAndHeaders) {
    // The query mixes the awkward forms: an escaped space, an escaped plus sign, a name without a
    // value, an empty piece between two ampersands and a character of three UTF-8 bytes.
    ASSERT_EQ(StatusOf("/c/s?package=com.ninefold.sudoku&gaid=ab%20cd&x=1%2B2&flag&&e=%E2%9C%93",
                       {{"vd", "true"}, {"X-Probe", "hello there"}}),
              200);
    // A path the server does not know is recorded as well, with the 404 it was given.
    ASSERT_EQ(StatusOf("/nowhere?q=1"), 404);
    const std::vector<RecordedRequest> all = server.Requests();
    ASSERT_EQ(all.size(), 2u);
    const RecordedRequest& vpn = all[0];
    EXPECT_EQ(vpn.method, "GET");
    EXPECT_EQ(vpn.path, "/c/s");
    // The raw query is kept as sent, escapes and empty piece included, beside the decoded pairs
    // checked below.
    EXPECT_EQ(vpn.query, "package=com.ninefold.sudoku&gaid=ab%20cd&x=1%2B2&flag&&e=%E2%9C%93");
    EXPECT_EQ(vpn.status, 200);
    EXPECT_TRUE(std::regex_match(vpn.time, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")))
        << vpn.time;
    // Pairs keep the order of the query. %2B decodes to a plus sign, flag gets an empty value, and
    // the empty piece between the ampersands adds no pair.
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"package", "com.ninefold.sudoku"},
        {"gaid", "ab cd"},
        {"x", "1+2"},
        {"flag", ""},
        {"e", "\xE2\x9C\x93"}};
    EXPECT_EQ(vpn.queryPairs, pairs);
    EXPECT_EQ(vpn.Header("vd"), "true");
    // Sent as X-Probe and found as x-probe: header names are looked up without regard to case.
    EXPECT_EQ(vpn.Header("x-probe"), "hello there");
    EXPECT_EQ(vpn.Header("Host"), "127.0.0.1:" + std::to_string(server.port()));
    EXPECT_EQ(vpn.Header("REMOTE_ADDR"), std::nullopt) << "only headers the client sent";
    EXPECT_EQ(all[1].path, "/nowhere");
    EXPECT_EQ(all[1].status, 404);
    EXPECT_EQ(server.Requests("/c/s").size(), 1u);
    EXPECT_TRUE(server.Requests("/c/").empty()) << "a path is matched whole";
}

TEST_F(DevServerTest, TextThatLooksLikeSqlIsStoredAsSent) {
    // Pasted into a statement, the quote would end the string literal, the rest would run as a
    // second statement and the dashes would comment out what follows.
    const std::string hostile = "x'); DROP TABLE requests; --";
    const std::string alsoHostile = "1' OR '1'='1";
    // The texts go in as a parameter value, a parameter name and the value of that name. They have
    // to be encoded, or the equals signs and spaces inside them would change how the query is
    // split. The header below carries the first text unencoded.
    const std::string query = "gaid=" + engine::PercentEncode(hostile) + "&" +
                              engine::PercentEncode(alsoHostile) + "=" +
                              engine::PercentEncode("\"; DELETE FROM headers; --");
    ASSERT_EQ(StatusOf("/games/progress?" + query, {{"X-Note", hostile}}), 200);
    // A request after the hostile one shows that the tables still take new rows.
    ASSERT_EQ(StatusOf("/c/s?gaid=second"), 200);
    const std::vector<RecordedRequest> all = server.Requests();
    ASSERT_EQ(all.size(), 2u) << "both requests are there: no statement ran from the text";
    EXPECT_EQ(all[0].Query("gaid"), hostile);
    EXPECT_EQ(all[0].Query(alsoHostile), "\"; DELETE FROM headers; --");
    EXPECT_EQ(all[0].Header("X-Note"), hostile);
    // Had the DELETE in the text run, the stored headers would be at risk, so the later request
    // has to have some.
    EXPECT_FALSE(all[1].headers.empty());
    // The same text is tried as a path filter, where it must be compared as plain text and match
    // no row.
    EXPECT_EQ(server.Requests(hostile).size(), 0u);
}

// A broken config.json gets a clear 500 from the endpoints and one log line, until a good
// configuration replaces it; the server goes on serving throughout.
TEST_F(DevServerTest, ABadConfigFileIsAnsweredWithItsReasonUntilFixed) {
    struct Case {
        const char* text;
        const char* reason;
    };
    // The texts cover broken syntax, a misspelt section, a wrong value type, numbers out of range
    // at either end and a top level that is not an object. Each reason names the exact key at
    // fault where there is one.
    const Case cases[] = {
        {"{\"consent\": {\"fail_next\": 2", "config.json is not valid JSON"},
        {"{\"consnet\": {}}", "unknown section \"consnet\""},
        {"{\"vpn\": {\"gaid\": {\"id\": \"no\"}}}", "vpn.gaid.id must be true or false"},
        {"{\"stats\": {\"status\": 42}}", "stats.status must be from 100 to 599"},
        {"{\"consent\": {\"fail_next\": -1}}", "consent.fail_next must be from 0"},
        {"[1, 2]", "must be a JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Written straight into the folder while the server runs, so the server has to notice the
        // change without a restart. The temporary stream closes at the end of the statement, which
        // puts the text on disk before the next request.
        std::ofstream(server.stateDir() / "config.json", std::ios::trunc) << c.text;
        // Asked twice so that the count of log lines at the end can tell one line per text from
        // one line per request.
        for (int i = 0; i < 2; ++i) {
            httplib::Result result = Get("/c/s?gaid=x");
            ASSERT_TRUE(result);
            EXPECT_EQ(result->status, 500);
            EXPECT_NE(result->body.find(c.reason), std::string::npos) << result->body;
        }
        httplib::Result shown = Get("/_control/config");
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->status, 500);
        EXPECT_FALSE(server.Configure({{"vpn", {{"default", false}}}}).ok())
            << "a patch over a broken file is refused, the file left for the tester";
        EXPECT_EQ(ReadFile(server.stateDir() / "config.json"), c.text);

        // PUT replaces the whole configuration and so works over a broken file, where the patch
        // above could not. An empty object brings every setting back to its default.
        httplib::Result fixed = Send("PUT", "/_control/config", "{}");
        ASSERT_TRUE(fixed && fixed->status == 200);
        EXPECT_EQ(StatusOf("/c/s?gaid=x"), 200);
    }
    const std::string output = server.output();
    EXPECT_NE(output.find("config.json is not valid JSON; the endpoints answer 500 until it is "
                          "fixed"),
              std::string::npos)
        << output;
    std::size_t lines = 0;
    // The search restarts one character past each hit; from the same position it would find that
    // hit again and never end.
    for (std::size_t at = 0; (at = output.find("answer 500 until", at)) != std::string::npos;
         ++at) {
        ++lines;
    }
    EXPECT_EQ(lines, std::size(cases)) << "one line per bad text, not per request";
}

TEST_F(DevServerTest, ABadControlRequestIsRefusedAndChangesNothing) {
    // The entry serves as a marker. An id that is not listed gets true by default, so a false
    // verdict for kept later on shows that this configuration is still in force.
    ASSERT_TRUE(server.Configure({{"vpn", {{"gaid", {{"kept", false}}}}}}).ok());
    const std::string before = ReadFile(server.stateDir() / "config.json");
    struct Case {
        const char* method;
        const char* path;
        const char* body;
        int status;
        const char* reason;
    };
    // Wrong content gives 400, a wrong method 405 with the methods that work, and an unknown
    // control path 404. An empty PUT body is refused as invalid JSON and not taken as an empty
    // configuration, and the status "404" in quotes is refused because it is a string.
    const Case cases[] = {
        {"POST", "/_control/config", "{not json", 400, "not valid JSON"},
        {"POST", "/_control/config", "{\"consent\": {\"fail_nxt\": 1}}", 400,
         "unknown key \"fail_nxt\""},
        {"POST", "/_control/config", "{\"vpn\": {\"vd\": {\"maybe\": true}}}", 400,
         "\"true\" or \"false\""},
        {"PUT", "/_control/config", "{\"graph\": {\"status\": \"404\"}}", 400,
         "graph.status must be a whole number"},
        {"PUT", "/_control/config", "", 400, "not valid JSON"},
        {"DELETE", "/_control/config", "", 405, "takes GET, PUT, POST"},
        {"POST", "/_control/document", "{}", 405, "takes GET, PUT"},
        {"POST", "/_control/remote_config", "[1]", 400, "JSON object of key: value"},
        {"PUT", "/_control/everything", "{}", 404, "no control path /_control/everything"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path + " " + c.body);
        httplib::Result result = Send(c.method, c.path, c.body);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status);
        EXPECT_NE(result->body.find(c.reason), std::string::npos) << result->body;
        // Compared as text after each row, so a refused request may not even rewrite the file with
        // the same settings in another layout.
        EXPECT_EQ(ReadFile(server.stateDir() / "config.json"), before);
        httplib::Result vpn = Get("/c/s?gaid=kept");
        ASSERT_TRUE(vpn) << "the server goes on serving";
        EXPECT_EQ(json::parse(vpn->body), json({{"isValidUser", false}}));
    }
    // The refusal also reaches the server's output, with the method, the path and the section at
    // fault.
    EXPECT_NE(server.output().find("refused POST /_control/config: consent: unknown key"),
              std::string::npos)
        << server.output();
}

// What the control paths store is served byte for byte, a body the game cannot read included.
TEST_F(DevServerTest, TheControlPathsReplaceWhatIsServed) {
    ASSERT_TRUE(server.SetDocument("this is not JSON").ok());
    httplib::Result document = Get(kConsent);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->body, "this is not JSON");

    // SetRemoteValues sets the starting values and the POST then merges into them: null removes
    // ads, name is added, and score_submit_throttle_time, which the patch does not mention, stays
    // at 0.5.
    ASSERT_TRUE(server.SetRemoteValues({{"score_submit_throttle_time", 0.5}, {"ads", true}}).ok());
    httplib::Result merged =
        Send("POST", "/_control/remote_config", R"({"ads": null, "name": "v2"})");
    ASSERT_TRUE(merged && merged->status == 200);
    httplib::Result values = Get("/firebase/remote_config.json");
    ASSERT_TRUE(values);
    EXPECT_EQ(json::parse(values->body),
              json({{"score_submit_throttle_time", 0.5}, {"name", "v2"}}));

    ASSERT_TRUE(server.SetRemoteText(R"({"ra": "7"})").ok());
    httplib::Result text = Get("/games/sudoku_analytic.txt");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->body, R"({"ra": "7"})");

    // A GET on the control path returns the stored text itself, the same as the public path does.
    httplib::Result shown = Get("/_control/remote_text");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->body, R"({"ra": "7"})");
}

// The state folder outlives the process: its files are what a new start serves, and the
// record keeps growing.
TEST_F(DevServerTest, ARestartKeepsTheStateFolder) {
    ASSERT_TRUE(server.Configure({{"consent", {{"status", 404}}}}).ok());
    ASSERT_TRUE(server.SetRemoteText(R"({"ba": "x"})").ok());
    server.Stop();
    {
        // Written while no server runs, so these values can reach the reply only if the new
        // process reads the file when it starts or later. The block has no variable to hold; the
        // stream is closed by the end of the statement.
        std::ofstream(server.stateDir() / "remote_config.json", std::ios::trunc)
            << R"({"written": "before start"})";
    }
    ASSERT_TRUE(server.Start().ok()) << server.output();
    EXPECT_EQ(StatusOf(kConsent), 404);
    EXPECT_EQ(Get("/games/sudoku_analytic.txt")->body, R"({"ba": "x"})");
    EXPECT_EQ(json::parse(Get("/firebase/remote_config.json")->body),
              json({{"written", "before start"}}));
    // The configuration request was made before the restart and the consent request after it.
    // Finding both shows that the new process added to the old record instead of starting an empty
    // one.
    EXPECT_EQ(server.Requests("/_control/config").size(), 1u);
    EXPECT_EQ(server.Requests(kConsent).size(), 1u);
}

TEST(DevServerBinary, RefusesBadFlagsADamagedRecordAndATakenPort) {
    testing_support::TempDir dir;
    // The path of the program arrives as a macro. This test runs it directly, without the fixture,
    // because most of these starts are meant to fail.
    const std::string binary = NINEFOLD_DEVSERVER_BINARY;
    using testing_support::RunProgram;
    const testing_support::Outcome help = RunProgram(binary, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("--port N"), std::string::npos) << help.output;
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // The port is given both as a separate argument and after an equals sign. Bad arguments exit
    // with 2, which sets them apart from the failed starts below, which exit with 1.
    const Case cases[] = {
        {{"--port", "http"}, "--port takes 0 to 65535, got 'http'"},
        {{"--port=70000"}, "--port takes 0 to 65535, got '70000'"},
        {{"--port"}, "--port needs a value"},
        {{"--state", ""}, "--state needs a folder"},
        {{"--verbose"}, "unknown option '--verbose'"},
    };
    for (const Case& c : cases) {
        const testing_support::Outcome run = RunProgram(binary, c.args);
        EXPECT_EQ(run.exitCode, 2) << c.message;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
    // A record that is not a database stops the start with its name, and stays as it was.
    std::filesystem::create_directories(dir / "damaged");
    std::ofstream(dir / "damaged" / "requests.sqlite") << "not a database";
    // Port 0 leaves the choice of a free port to the system, so a taken port cannot be what stops
    // this start.
    const testing_support::Outcome damaged =
        RunProgram(binary, {"--port", "0", "--state", (dir / "damaged").string()});
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_NE(damaged.output.find("requests.sqlite: file is not a database"), std::string::npos)
        << damaged.output;
    // The file must not be replaced by a fresh database, since it may hold a record someone still
    // wants.
    EXPECT_EQ(ReadFile(dir / "damaged" / "requests.sqlite"), "not a database");

    DevServer running;
    ASSERT_TRUE(running.Start().ok()) << running.output();
    // The second process gets a state folder of its own, so the port is the one thing the two
    // compete for. The first server has to stay alive until this run has ended.
    const testing_support::Outcome taken = RunProgram(
        binary, {"--port", std::to_string(running.port()), "--state", (dir / "s").string()});
    EXPECT_EQ(taken.exitCode, 1);
    EXPECT_NE(taken.output.find("cannot listen on 127.0.0.1:" + std::to_string(running.port())),
              std::string::npos)
        << taken.output;
}

}  // namespace
