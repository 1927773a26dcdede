#pragma once

#include "app/Display.h"
#include "app/HeadlessScript.h"

namespace app {

// Drives the real UI from a script: pointer and key events go through the same input queue
// as the window's, one frame each, and screenshots come from the display's renderer.
// Script coordinates are reference canvas units (1080 × 1920, origin top-left), scaled to the
// screen's pixels.
class UiScriptScreen final : public ScriptScreen {
  public:
    UiScriptScreen(engine::Engine& engine, Display& display) : engine_(engine), display_(display) {}

    engine::Status PointerDown(double x, double y) override;
    engine::Status PointerMove(double x, double y) override;
    engine::Status PointerUp() override;
    engine::Status TapObject(const std::string& name) override;
    engine::Status CheckVisible(const std::string& name) override;
    engine::Status Key(const std::string& key) override;
    engine::Status Screenshot(const std::filesystem::path& file) override;
    engine::Result<std::string> TextOf(const std::string& name) override;

  private:
    engine::Vec2 ToPixels(double x, double y) const;
    // The part of the object's rect on screen, in pixels, or why it cannot be seen.
    engine::Result<engine::Rect> VisiblePart(const std::string& name) const;
    void Pointer(int type, engine::Vec2 pixels);

    engine::Engine& engine_;
    Display& display_;
    engine::Vec2 last_;
    bool pressed_ = false;
};

}  // namespace app
