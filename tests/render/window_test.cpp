/*
 * Covers what connects SDL to the engine: opening a window, translating key codes, and turning SDL
 * events into engine input, resizes and quitting. Events are built by hand and mostly passed
 * straight to the driver's Handle, whose result says whether to keep running. Input gathers them
 * and shows them only after BeginFrame. Input and the environment are shared by the whole process,
 * so the fixture resets the one and restores the other around each test.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/input/Input.h"
#include "engine/render/KeyMap.h"
#include "engine/render/SdlFrameDriver.h"
#include "engine/render/Window.h"

namespace engine {
namespace {

// Sets or removes environment variables for one test and puts them back afterwards.
class EnvGuard {
  public:
    // A null value removes the variable, which is not the same as setting it to an empty string.
    // The old value is remembered before anything changes.
    void Set(const char* name, const char* value) {
        Remember(name);
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~EnvGuard() {
        for (auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }

  private:
    void Remember(const char* name) {
        const char* v = std::getenv(name);
        // Copied into a string, because the pointer from getenv may stop being valid once the
        // environment changes. An unset variable is stored as no value, so the destructor removes
        // it again instead of leaving it empty.
        saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(WindowOpen, WithoutADisplayFailsWithAHintToRunHeadless) {
    EnvGuard env;
    env.Set("DISPLAY", nullptr);
    env.Set("WAYLAND_DISPLAY", nullptr);
    // With no driver forced, SDL has to look for a real display, and the two variables above no
    // longer lead to one.
    env.Set("SDL_VIDEODRIVER", nullptr);
    auto window = Window::Open();
    if (window.ok()) GTEST_SKIP() << "a display is reachable without DISPLAY";
    EXPECT_NE(window.error().find("--headless"), std::string::npos) << window.error();
    EXPECT_NE(window.error().find("cannot open a window"), std::string::npos);
}

TEST(KeyMap, SdlKeysMapToEngineKeys) {
    // Several SDL keys may share one engine key: keypad digits count as digits and keypad Enter as
    // Enter. A key without a counterpart, such as F5, becomes None.
    const std::pair<SDL_Keycode, KeyCode> cases[] = {
        {SDLK_ESCAPE, KeyCode::Escape},
        {SDLK_AC_BACK, KeyCode::Back},
        {SDLK_a, KeyCode::A},
        {SDLK_z, KeyCode::Z},
        {SDLK_0, KeyCode::Digit0},
        {SDLK_9, KeyCode::Digit9},
        {SDLK_KP_5, KeyCode::Digit5},
        {SDLK_KP_0, KeyCode::Digit0},
        {SDLK_UP, KeyCode::Up},
        {SDLK_LEFT, KeyCode::Left},
        {SDLK_BACKSPACE, KeyCode::Backspace},
        {SDLK_DELETE, KeyCode::Delete},
        {SDLK_RETURN, KeyCode::Enter},
        {SDLK_KP_ENTER, KeyCode::Enter},
        {SDLK_SPACE, KeyCode::Space},
        {SDLK_LCTRL, KeyCode::LeftControl},
        {SDLK_RCTRL, KeyCode::RightControl},
        {SDLK_F5, KeyCode::None},
    };
    for (const auto& [sdl, key] : cases) EXPECT_EQ(KeyFromSdl(sdl), key) << sdl;
}

// The event pump on SDL's dummy video driver: a real window object with no display.
class FrameDriverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Has to come before the window is opened, because SDL reads the variable when its video
        // system starts.
        env.Set("SDL_VIDEODRIVER", "dummy");
        WindowOptions options;
        options.width = 270;
        options.height = 480;
        auto opened = Window::Open(options);
        // Skipping in SetUp also skips the test body, but TearDown still runs, with both pointers
        // null.
        if (!opened.ok()) GTEST_SKIP() << opened.error();
        window = std::move(opened).value();
        // The callback records the size it is told, so a test can see that the resize was passed
        // on.
        driver = std::make_unique<SdlFrameDriver>(*window, [this](int w, int h) {
            resizedTo = {static_cast<float>(w), static_cast<float>(h)};
        });
        Input::Reset();
    }
    void TearDown() override {
        // The driver was built on the window, so it goes first.
        driver.reset();
        window.reset();
        Input::Reset();
    }
    // Declared first and so destroyed last: the environment is put back only after the window is
    // gone.
    EnvGuard env;
    std::unique_ptr<Window> window;
    std::unique_ptr<SdlFrameDriver> driver;
    std::optional<Vec2> resizedTo;
};

TEST_F(FrameDriverTest, PointerAndKeyEventsBecomeEngineInput) {
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 100;
    down.button.y = 200;
    SDL_Event synthesised = down;
    // SDL also sends touches as mouse events and marks them with this id. The finger event reports
    // the same touch, so this copy must be dropped or one tap would count twice.
    synthesised.button.which = SDL_TOUCH_MOUSEID;
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    // Finger positions are fractions of the window, while mouse positions are in window units and
    // need the pixel scale.
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.25f;
    finger.tfinger.fingerId = 7;
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_AC_BACK;
    SDL_Event repeat = key;
    repeat.key.keysym.sym = SDLK_5;
    // The repeat of a held key, with no first press before it. It must not make the key count as
    // held.
    repeat.key.repeat = 1;
    for (const SDL_Event& e : {down, synthesised, finger, key, repeat}) {
        EXPECT_TRUE(driver->Handle(e));
    }
    Input::BeginFrame();
    const auto& events = Input::pointerEvents();
    // Five events went in: two pointers remain, the copied touch is dropped, and the two key
    // events are not pointers.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, PointerEvent::Type::Down);
    const Vec2 scale = window->PixelScale();
    EXPECT_EQ(events[0].position, (Vec2{100 * scale.x, 200 * scale.y}));
    EXPECT_EQ(events[0].pointerId, 0);
    EXPECT_EQ(events[1].position,
              (Vec2{0.5f * window->pixelWidth(), 0.25f * window->pixelHeight()}));
    // The mouse is pointer 0, so a finger needs another id to be told apart from it.
    EXPECT_NE(events[1].pointerId, 0);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Back));
    EXPECT_TRUE(Input::backPressed());
    EXPECT_FALSE(Input::GetKey(KeyCode::Digit5));
}

// Notches up the wheel scroll up whichever way the system's "natural" setting turns them;
// a touchpad's fractional notches are kept.
TEST_F(FrameDriverTest, WheelTurnsBecomeWheelEventsWhereTheMouseIs) {
    SDL_Event up{};
    up.type = SDL_MOUSEWHEEL;
    up.wheel.y = 1;
    up.wheel.preciseY = 1.0f;
    up.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    up.wheel.mouseX = 30;
    up.wheel.mouseY = 40;
    SDL_Event flipped = up;
    flipped.wheel.y = -2;
    // A flipped wheel reports the opposite sign, so -2.5 must arrive as +2.5. The whole-number
    // field says -2, and using it would lose the half notch.
    flipped.wheel.preciseY = -2.5f;
    flipped.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    SDL_Event touch = up;
    // A wheel event that came from touch is dropped, which leaves two of the three.
    touch.wheel.which = SDL_TOUCH_MOUSEID;
    for (const SDL_Event& e : {up, flipped, touch}) EXPECT_TRUE(driver->Handle(e));
    Input::BeginFrame();
    const auto& wheels = Input::wheelEvents();
    ASSERT_EQ(wheels.size(), 2u);
    EXPECT_EQ(wheels[0].delta, (Vec2{0.0f, 1.0f}));
    const Vec2 scale = window->PixelScale();
    EXPECT_EQ(wheels[0].position, (Vec2{30 * scale.x, 40 * scale.y}));
    EXPECT_EQ(wheels[1].delta, (Vec2{0.0f, 2.5f}));
    Input::BeginFrame();
    EXPECT_TRUE(Input::wheelEvents().empty()) << "a frame's turns are that frame's only";
}

TEST_F(FrameDriverTest, CloseQuitsAndAPendingEventEndsTheWait) {
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.windowID = window->id();
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    // False tells the caller to stop running.
    EXPECT_FALSE(driver->Handle(close));
    close.window.windowID = window->id() + 100;  // another window's close is not ours
    EXPECT_TRUE(driver->Handle(close));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // The long timeout makes a wait that overlooks the queued event obvious: the test would hang
    // for a minute.
    driver->WaitEvents(60.0);  // returns at once: an event is already waiting
    EXPECT_FALSE(driver->PumpEvents());
}

TEST_F(FrameDriverTest, ResizeResizesTheRendererAndTellsTheUi) {
    // Changes the real window first, then passes the matching event by hand, so the test does not
    // depend on when SDL would deliver its own.
    SDL_SetWindowSize(window->sdlWindow(), 400, 500);
    SDL_Event resized{};
    resized.type = SDL_WINDOWEVENT;
    resized.window.windowID = window->id();
    resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    resized.window.data1 = 400;
    resized.window.data2 = 500;
    EXPECT_TRUE(driver->Handle(resized));
    ASSERT_TRUE(resizedTo.has_value());
    EXPECT_EQ(window->pixelWidth(), static_cast<int>(resizedTo->x));
    EXPECT_EQ(window->renderer().width(), window->pixelWidth());
    EXPECT_EQ(window->pixelWidth(), 400);

    // The renderer draws into the window's own surface, the new one after the resize: there
    // is no second copy of the pixels.
    EXPECT_TRUE(window->drawsDirectly());
    // SDL replaces the window surface when the size changes, so a pointer kept from before the
    // resize would no longer be valid.
    EXPECT_EQ(window->renderer().surface(), SDL_GetWindowSurface(window->sdlWindow()));

    // Drawing and presenting through the window uses the same renderer.
    DrawList list;
    ShapeCommand s;
    s.rect = {0, 0, 400, 500};
    s.color = colors::kWhite;
    list.AddShape(s);
    EXPECT_EQ(window->renderer().Draw(list), 400 * 500);
    window->Present();
    EXPECT_EQ(window->renderer().ReadPixel(399, 499), colors::kWhite);
    const SDL_Surface* shown = SDL_GetWindowSurface(window->sdlWindow());
    // Rows are stepped by pitch, in bytes, because a row may be longer than its pixels. Row 499 is
    // the last one.
    const auto* row = static_cast<const std::uint8_t*>(shown->pixels) + 499 * shown->pitch;
    // The mask drops the top byte, which is not part of the colour and may hold anything.
    EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(row)[399] & 0xFFFFFFu, 0xFFFFFFu);
}

TEST_F(FrameDriverTest, AWindowCannotBeMadeTooSmallToPlay) {
    // Asks for less than the minimum in both directions; each side has to stop at 360 by itself.
    SDL_SetWindowSize(window->sdlWindow(), 200, 100);
    int width = 0, height = 0;
    SDL_GetWindowSize(window->sdlWindow(), &width, &height);
    EXPECT_GE(width, 360);
    EXPECT_GE(height, 360);
}

}  // namespace
}  // namespace engine
