/*
 * Builds the starting documents as JSON text, each ending in a newline. The functions take no
 * input and share no state, so each call gives the same text.
 */
#include "tools/devserver/Defaults.h"

#include <nlohmann/json.hpp>

namespace devserver {

std::string DefaultConsentDocument() {
    const char* const partners[] = {
        "ninefold",           "applovin", "google", "engine", "fyber",     "facebook",
        "firebase-analytics", "adcolony", "inmobi", "vungle", "ironsource"};
    std::string links = "Here are links to our partners' privacy policies:\r\n";
    for (const char* partner : partners) {
        // The text before each link already ends its line, so the leading "\r\n" leaves an empty
        // line between links.
        links += "\r\nhttps://privacy.ninefold.example/" + std::string(partner) + "\r\n";
    }
    links += "\r\nHow your data makes this game better!\r\nThanks for coming in here!";

    // In nlohmann's brace lists, pairs that start with a string form an object and other lists an
    // array. "data" is thus an array of four objects, each with a "name" and a "text".
    const nlohmann::json document = {
        {"data",
         {{{"name", "main_text"},
           {"text",
            "Welcome to Ninefold! With your consent we use data from this device to improve "
            "the game's mechanics and stability and to show you more relevant ads. Questions "
            "about your data: privacy@ninefold.example"}},
          {{"name", "analytics_text"},
           {"text", "Analytics partners: Facebook, Google and Ninefold Games."}},
          {{"name", "ads_text"},
           {"text",
            "Ad partners: AppLovin, Google, Fyber, our engine's ad network, ironSource, "
            "Vungle, Inmobi, AdColony and Facebook."}},
          {{"name", "links_to_partners"}, {"text", links}}}}};
    return document.dump(2) + "\n";
}

std::string DefaultRemoteText() {
    // The values are strings, "1" and "0", not numbers.
    const nlohmann::json text = {{"ba", "1"}, {"ia", "1"}, {"ra", "1"},
                                 {"bi", "0"}, {"ii", "0"}, {"ri", "0"}};
    return text.dump() + "\n";
}

std::string DefaultRemoteConfig() {
    return "{}\n";
}

}  // namespace devserver
