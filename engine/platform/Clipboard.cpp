/*
 * Routes text to an installed backend or, without one, to a string kept in the process.
 */
#include "engine/platform/Clipboard.h"

#include <utility>

namespace engine {
namespace {

std::string& OwnText() {
    static std::string text;
    return text;
}

Clipboard::Backend& Current() {
    static Clipboard::Backend backend;
    return backend;
}

}  // namespace

void Clipboard::SetText(std::string_view text) {
    if (Current().set) {
        Current().set(std::string(text));
    } else {
        OwnText() = text;
    }
}

std::string Clipboard::GetText() {
    return Current().get ? Current().get() : OwnText();
}

void Clipboard::UseBackend(Backend backend) {
    // Half a backend is dropped whole; otherwise SetText could write to one store while GetText
    // read from the other.
    if (!backend.set || !backend.get) backend = {};
    Current() = std::move(backend);
    OwnText().clear();
}

}  // namespace engine
