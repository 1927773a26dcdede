/*
 * Builds the text of the about dialog and shows it, with the card sized to fit. ShowAbout asks the
 * dialog controller for an OK dialog filled by AboutTitle and AboutText, then lets FitToText
 * measure the finished message. AboutText joins a game summary, the key table and PrivacyText,
 * which collects the request addresses on each call so that the privacy statement follows the
 * current configuration. KeyBindings gives the same key table to callers.
 */
#include "scene/About.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/platform/Application.h"
#include "engine/platform/Settings.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "ninefold/Version.h"
#include "services/consent_config/GDPRConsent.h"
#include "shell/Dialog.h"
#include "shell/DialogController.h"

namespace scene {
namespace {

// The same keys game/screens/KeyboardControls reads, plus the back key of the shell.
constexpr KeyBinding kKeys[] = {
    {"Arrows", "move the selection"},
    {"1-9", "enter a digit, or a note in notes mode"},
    {"Backspace, Delete", "erase the selected cell"},
    {"N", "notes on or off"},
    {"F", "fill in every candidate as notes"},
    {"H", "explain the next step, then place its digit (costs a hint)"},
    {"Ctrl+Z", "undo"},
    {"Ctrl+Shift+Z", "redo"},
    {"Ctrl+Y", "redo"},
    {"Ctrl+C", "copy the puzzle as text"},
    {"Ctrl+V", "play a puzzle copied as text"},
    {"S", "statistics: open or close"},
    {"Escape", "close a dialog; twice in a row quits"},
};

// FitToText steps down from the first size to the second by 2: 36, 34, 32, 30, 28, 26.
constexpr float kBodySize = 36.0f;
constexpr float kSmallestBodySize = 26.0f;
constexpr float kScreenMargin = 40.0f;  // canvas units kept clear above and below the card

// The host of an address ("https://user@host:443/path" -> "host"), empty when it has none.
std::string HostOf(std::string_view url) {
    const auto scheme = url.find("://");
    if (scheme == std::string_view::npos) return {};
    std::string_view rest = url.substr(scheme + 3);
    // The path goes first, so that an '@' or ':' inside it is not taken for user info or a port.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
    // A bracketed IPv6 host holds colons of its own, so it ends at the bracket: "[::1]:80" gives
    // "[::1]". Without a closing bracket, npos + 1 wraps to 0 and the result is empty.
    if (rest.starts_with('[')) return std::string(rest.substr(0, rest.find(']') + 1));
    return std::string(rest.substr(0, rest.find(':')));
}

bool IsThisComputer(std::string_view host) {
    // Compares with the form HostOf returns, in which an IPv6 host keeps its brackets.
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

// The folder as the player knows it: the home folder shown as "~".
std::string Shown(const std::filesystem::path& folder) {
    std::string text = folder.string();
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') return text;
    const std::string prefix = std::filesystem::path(home).lexically_normal().string();
    if (text == prefix) return "~";
    // The added slash makes the match end at a whole folder name: with home "/home/me",
    // "/home/me/data" becomes "~/data" while "/home/menu" stays as it is.
    if (text.starts_with(prefix + "/")) return "~" + text.substr(prefix.size());
    return text;
}

// Tall enough for the message at the body size, or at a smaller one when even the whole
// screen height is not; the template's title and button bands stay as they are.
void FitToText(shell::Dialog& dialog) {
    engine::Label* message = dialog.message.get();
    engine::GameObject* card = dialog.gameObject().FindChild("Card");
    if (message == nullptr || card == nullptr) return;
    auto* cardRect = card->GetComponent<engine::RectTransform>();
    auto* messageRect = message->gameObject().GetComponent<engine::RectTransform>();
    auto* screenRect = dialog.gameObject().GetComponent<engine::RectTransform>();
    if (cardRect == nullptr || messageRect == nullptr || screenRect == nullptr) return;

    message->SetAlignment(engine::TextAnchor::MiddleLeft);
    message->SetFontSize(kBodySize);
    engine::TextMeasurer* measurer = engine::Label::textMeasurer();
    // The message must stretch over the card's height for the card to make room for it.
    if (measurer == nullptr || messageRect->anchorMin().y != 0.0f ||
        messageRect->anchorMax().y != 1.0f) {
        return;
    }
    // With anchors at 0 and 1, sizeDelta.y is the message height minus the card height, so a value
    // of -200 means that 200 units go to the title and buttons.
    const float bands = -messageRect->sizeDelta().y;
    const float width = messageRect->rect().width;
    const float tallest = screenRect->rect().height - 2.0f * kScreenMargin;
    // The template's height serves as the floor: short text does not shrink the card.
    const float usual = cardRect->sizeDelta().y;
    for (float size = kBodySize; size >= kSmallestBodySize; size -= 2.0f) {
        message->SetFontSize(size);
        // One line more than measured: the screen's pixel size may break the lines a little
        // differently.
        const float needed = measurer->Measure(message->text(), size, false, width).y +
                             measurer->Measure("X", size, false, 0.0f).y + bands;
        // The first size that fits wins. The last size, 26, is taken even when it does not fit,
        // and the clamp then holds the card at the tallest height. With usual 900 and tallest
        // 1840, a need of 1500 gives 1500, 700 gives 900, and 2000 moves on to the next size.
        if (needed <= tallest || size - 2.0f < kSmallestBodySize) {
            cardRect->SetSizeDelta({cardRect->sizeDelta().x, std::clamp(needed, usual, tallest)});
            return;
        }
    }
}

}  // namespace

std::span<const KeyBinding> KeyBindings() {
    // The span points into a static table, so it stays valid for the whole run.
    return kKeys;
}

std::string AboutTitle() {
    return std::string("Ninefold ") + ninefold::kVersion;
}

// Names every request the game makes; a new one must be added here.
std::string PrivacyText(const std::filesystem::path& dataFolder) {
    std::string text = "Kept on this device only, in " + Shown(dataFolder) +
                       ": your settings, the game in progress, your statistics (encrypted), "
                       "a record of the game's analytics events, a log and, once you log in "
                       "with Facebook, your profile picture and id.";
    struct Request {
        std::string url;
        const char* what;
        const char* carries = nullptr;  // what of the player's it carries; none: nothing
    };
    const Request requests[] = {
        {engine::Settings::GetString("shell.remote_text_url", ""),
         "at start, for optional settings"},
        {engine::Settings::GetString("sdk.firebase.remote_config_url", ""),
         "at start, for remote game settings"},
        {services::GDPRConsent::GetUrl(),
         "where the consent question applies and you have not answered it, for its texts"},
        {engine::Settings::GetString("endpoints.vpn_check", ""),
         "while a VPN connection is up, whether you may play",
         "The VPN question names the game, says that a VPN is up and, only if you allowed both "
         "ads and analytics, gives your advertising id."},
        {engine::Settings::GetString("endpoints.graph_picture", ""),
         "after you log in with Facebook, for your profile picture",
         "The picture request gives your profile id."},
        {engine::Settings::GetString("endpoints.stats_base", ""),
         "when you complete a game (or a row, column or box, where the remote settings ask for "
         "it) or log in with Facebook, only if you allowed both ads and analytics, for the "
         "maker's statistics",
         "The statistics name the game and give the score, the amount or the login with your "
         "advertising id."},
    };
    std::string asked;
    std::string carried;
    for (const Request& request : requests) {
        // A request with no address set is left out, together with its sentence on what it
        // carries.
        if (request.url.empty()) continue;
        if (request.carries != nullptr) carried += std::string(" ") + request.carries;
        std::string host = HostOf(request.url);
        if (host.empty()) host = request.url;  // whatever the address is, it is the one asked
        asked += std::string(asked.empty() ? " The game asks " : " It asks ") + host +
                 (IsThisComputer(host) ? " (this computer) " : " ") + request.what + ".";
    }
    // There are three endings. With no address at all, nothing is sent; with requests but none
    // that carries player data, the text says so; otherwise the carried sentences come first,
    // since "The others" refers back to them.
    if (asked.empty()) return text + " Nothing is sent anywhere.";
    return text + asked + carried +
           (carried.empty() ? " None of these requests carries anything about you or your games."
                            : " The others carry nothing about you or your games.") +
           " Nothing else is sent.";
}

std::string AboutText(const std::filesystem::path& dataFolder) {
    std::string text =
        "Sudoku in four difficulties, 200 puzzles each. Notes, hints and three mistakes per "
        "game. Your game is saved after every move.\n\nKeys\n";
    // Taken from the table that KeyBindings returns, so the help text and that list cannot differ.
    for (const KeyBinding& key : kKeys) text += std::string(key.keys) + ": " + key.action + "\n";
    text += "\nPrivacy\n" + PrivacyText(dataFolder);
    return text;
}

shell::Dialog* ShowAbout() {
    shell::DialogController* dialogs = shell::DialogController::instance();
    if (dialogs == nullptr) return nullptr;
    shell::Dialog* dialog =
        dialogs->ShowOkDialog(AboutTitle(), AboutText(engine::Application::persistentDataPath()),
                              shell::DialogShow::REPLACE_CURRENT);
    // Fitting comes after the dialog has its text, because the card's height is measured from it.
    // The controller may return no dialog, and callers get that null too.
    if (dialog != nullptr) FitToText(*dialog);
    return dialog;
}

}  // namespace scene
