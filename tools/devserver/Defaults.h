#pragma once

#include <string>

namespace devserver {

// What a fresh state folder starts with.

// A consent document with the four texts the consent panel shows; the partner links are lines
// separated by "\r\n".
std::string DefaultConsentDocument();
// The remote text: a JSON object of the six keys the game copies into its preferences.
std::string DefaultRemoteText();
// Remote-config values: none, so the game keeps its registered defaults.
std::string DefaultRemoteConfig();

}  // namespace devserver
