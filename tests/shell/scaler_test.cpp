/*
 * Checks how cameras, canvases and panels adapt to the screen's shape, and how simulated screens
 * and link labels behave. The screen and the settings are global, so a test sets them first,
 * builds its objects, then steps the engine to let the components act. The expected figures come
 * from an authored aspect of 0.5625, which is 1080 / 1920, and a tall screen of 1080 x 2340.
 * TearDown drops the engine before it restores the global state.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Camera.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiBuild.h"
#include "shell/CanvasHelper.h"
#include "shell/SafeAreaHelper.h"
#include "shell/ScreenScaler.h"
#include "shell/ScreenScalerIgnore.h"
#include "shell/SimulatedScreen.h"
#include "shell/URIText.h"

namespace {

using engine::GameObject;

constexpr float kTallAspect = 1080.0f / 2340.0f;  // 9:19.5

// Starts from a default Screen, so besides setting the size it discards a safe area or dpi left by
// an earlier simulation.
void UseScreen(int width, int height) {
    engine::Screen screen;
    screen.width = width;
    screen.height = height;
    engine::Screen::SetCurrent(screen);
}

// A simulated engine on a chosen screen; the screen and settings are put back afterwards.
class ScalerTest : public ::testing::Test {
  protected:
    void TearDown() override {
        engine_.reset();
        engine::Screen::SetCurrent(engine::Screen{});
        engine::Settings::Reset();
    }

    engine::World& world() { return engine_->world(); }

    // The ignore marker goes on before any scaler pass runs, since no frame is stepped in here.
    engine::Camera& AddCamera(const std::string& name, float size, bool ignored = false) {
        GameObject& object = world().Create(name);
        engine::Camera& camera = object.AddComponent<engine::Camera>();
        camera.SetOrthographicSize(size);
        if (ignored) object.AddComponent<shell::ScreenScalerIgnore>();
        return camera;
    }

    engine::CanvasScaler& AddCanvas(const std::string& name, float match, bool ignored = false) {
        GameObject& canvas = engine::ui::CreateCanvas(world(), name, 0);
        engine::CanvasScaler* scaler = canvas.GetComponent<engine::CanvasScaler>();
        scaler->SetMatchWidthOrHeight(match);
        if (ignored) canvas.AddComponent<shell::ScreenScalerIgnore>();
        return *scaler;
    }

    std::unique_ptr<engine::Engine> engine_ = std::make_unique<engine::Engine>();
};

TEST_F(ScalerTest, ScreenScalerWidensTallScreensOnceAndLeavesIgnoredObjects) {
    UseScreen(1080, 2340);
    engine::Camera& main = AddCamera("Main Camera", 5.0f);
    engine::Camera& ignoredCamera = AddCamera("Overlay Camera", 5.0f, /*ignored=*/true);
    engine::CanvasScaler& canvas = AddCanvas("Canvas", 1.0f);
    engine::CanvasScaler& ignoredCanvas = AddCanvas("Ignored", 1.0f, /*ignored=*/true);
    engine::CanvasScaler& hidden = AddCanvas("Hidden", 0.5f);
    hidden.gameObject().SetActive(false);

    shell::CreateScreenScaler(world());
    engine_->StepFrames(1);

    EXPECT_NEAR(main.orthographicSize(), 5.0f * 0.5625f / kTallAspect, 1e-4);
    EXPECT_NEAR(main.orthographicSize(), 6.094f, 1e-3);
    // The view is 2 x size x aspect wide: 2 x 6.094 x 0.4615 = 5.625, the same as 2 x 5 x 0.5625,
    // so nothing is cut off at the sides.
    EXPECT_NEAR(main.ViewRect().width, 2 * 5.0f * 0.5625f, 1e-4) << "the authored width";
    EXPECT_NEAR(canvas.matchWidthOrHeight(), kTallAspect / 0.5625f, 1e-4);
    EXPECT_NEAR(canvas.matchWidthOrHeight(), 0.82f, 1e-2);
    EXPECT_NEAR(hidden.matchWidthOrHeight(), 0.5f * kTallAspect / 0.5625f, 1e-4)
        << "inactive objects are scaled too";
    EXPECT_FLOAT_EQ(ignoredCamera.orthographicSize(), 5.0f);
    EXPECT_FLOAT_EQ(ignoredCanvas.matchWidthOrHeight(), 1.0f);

    // The delayed passes, a manual one and a new canvas: nothing is scaled twice.
    engine::CanvasScaler& late = AddCanvas("Late", 1.0f);
    // Scaling a second time would show clearly: the camera would reach 7.427 and the canvas match
    // would fall to 0.673.
    engine_->StepSeconds(2.5);
    shell::ScreenScaler::instance()->OnClickScale();
    EXPECT_NEAR(main.orthographicSize(), 6.094f, 1e-3);
    EXPECT_NEAR(canvas.matchWidthOrHeight(), 0.8205f, 1e-3);
    EXPECT_NEAR(late.matchWidthOrHeight(), 0.8205f, 1e-3) << "caught by a later pass";
    EXPECT_FLOAT_EQ(ignoredCamera.orthographicSize(), 5.0f);
    EXPECT_FLOAT_EQ(ignoredCanvas.matchWidthOrHeight(), 1.0f);
}

// The first size has exactly the authored aspect and tests the boundary; the second, at 0.75, is
// wider. Neither may change a camera or a canvas.
TEST_F(ScalerTest, ScreenScalerLeavesScreensAtOrWiderThanTheAuthoredAspect) {
    for (auto [width, height] : {std::pair{1080, 1920}, std::pair{1536, 2048}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        // Each size gets a fresh engine, so the scaler and objects of the previous pass cannot
        // take part.
        engine_ = std::make_unique<engine::Engine>();
        UseScreen(width, height);
        engine::Camera& camera = AddCamera("Main Camera", 5.0f);
        engine::CanvasScaler& canvas = AddCanvas("Canvas", 1.0f);
        shell::CreateScreenScaler(world());
        engine_->StepFrames(1);
        EXPECT_FLOAT_EQ(camera.orthographicSize(), 5.0f);
        EXPECT_FLOAT_EQ(canvas.matchWidthOrHeight(), 1.0f);
        engine_->world().Clear();
    }
}

// The first scaler must outlive the scene load and handle the new scene's camera, while the copy
// that comes with the scene has to go.
TEST_F(ScalerTest, ScreenScalerSurvivesSceneLoadsAndLaterCopiesRemoveThemselves) {
    UseScreen(1080, 2340);
    shell::ScreenScaler& first = shell::CreateScreenScaler(world());
    engine_->StepFrames(1);

    // Filled in by the scene's builder during the load, hence the null check before the camera is
    // read.
    engine::Camera* camera = nullptr;
    GameObject* copyObject = nullptr;
    world().LoadScene({"next", [&](engine::World& w) {
                           GameObject& c = w.Create("Main Camera");
                           camera = &c.AddComponent<engine::Camera>();
                           // The next scene brings its own scaler, as an authored scene would.
                           copyObject = &w.Create("ScreenScaler");
                           copyObject->AddComponent<shell::ScreenScaler>();
                       }});
    engine_->StepFrames(2);

    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(shell::ScreenScaler::instance(), &first);
    // The argument true counts inactive objects as well, so a copy that was merely hidden would
    // fail here.
    EXPECT_EQ(world().FindObjectsOfType<shell::ScreenScaler>(true).size(), 1u);
    EXPECT_NEAR(camera->orthographicSize(), 6.094f, 1e-3) << "scaled on the scene load";
}

// Between the two aspects the match grows linearly: 0.525 gives (0.525 - 0.45) / (0.75 - 0.45) =
// 0.25. Outside the range it stays at the nearer end, so 0.3 gives 0 and 0.9 gives 1.
TEST(CanvasHelperMatch, InterpolatesBetweenTheAspects) {
    struct Case {
        float aspect, expected;
    };
    for (const Case& c : {Case{0.6f, 0.5f}, Case{0.45f, 0.0f}, Case{0.3f, 0.0f}, Case{0.75f, 1.0f},
                          Case{0.9f, 1.0f}, Case{0.525f, 0.25f}}) {
        EXPECT_NEAR(shell::MatchForAspect(c.aspect, 0.45f, 0.75f, 0.0f, 1.0f), c.expected, 1e-5)
            << "aspect " << c.aspect;
    }
    // A range without width has nothing in between and must not divide by zero.
    EXPECT_FLOAT_EQ(shell::MatchForAspect(0.5f, 0.5f, 0.5f, 0.2f, 0.8f), 0.2f);
    // With both limits at 0.5, an aspect equal to the limit takes the lower match, 0.2, and one
    // above it takes the upper, 0.8.
    EXPECT_FLOAT_EQ(shell::MatchForAspect(0.6f, 0.5f, 0.5f, 0.2f, 0.8f), 0.8f);
}

TEST_F(ScalerTest, CanvasHelperFollowsTheScreenEveryFrame) {
    UseScreen(1080, 1800);  // 0.6
    engine::CanvasScaler& scaler = AddCanvas("Canvas", 1.0f);
    shell::CanvasHelper& helper = scaler.gameObject().AddComponent<shell::CanvasHelper>();
    helper.minAspect = 0.45f;
    helper.maxAspect = 0.75f;
    helper.minMatch = 0.0f;
    helper.maxMatch = 1.0f;
    engine_->StepFrames(1);
    EXPECT_NEAR(scaler.matchWidthOrHeight(), 0.5f, 1e-5);

    // The screen changes with no call to the helper; one frame has to be enough for it to notice.
    UseScreen(1080, 2400);  // 0.45
    engine_->StepFrames(1);
    EXPECT_NEAR(scaler.matchWidthOrHeight(), 0.0f, 1e-5);
}

// The numbers are x, y, width and height, and spaces around them are accepted. Refused are a wrong
// count, an empty field, text, other separators, a negative origin, a width or height that is not
// above zero, and values that are not finite.
TEST(SafeAreaText, ParsesFourNumbersAndRefusesTheRest) {
    const auto ok = shell::ParseSafeAreaText(" 0, 102 ,1080,2106 ");
    ASSERT_TRUE(ok.ok()) << ok.error();
    EXPECT_EQ(*ok, (engine::Rect{0, 102, 1080, 2106}));
    for (const char* bad : {"", "1,2,3", "1,2,3,4,5", "a,b,c,d", "0,0,-5,10", "0,0,10,0",
                            "-1,0,10,10", "0,0,nan,10", "0,0,inf,10", "0,,10,10", "0 0 10 10"}) {
        EXPECT_FALSE(shell::ParseSafeAreaText(bad).ok()) << '"' << bad << '"';
    }
}

// A phone's cut-out on a 9:19.5 screen: 132 px covered at the top, 102 px at the bottom.
TEST_F(ScalerTest, SafeAreaHelperFitsAPanelIntoASimulatedCutOut) {
    // The area is measured from the bottom: it starts at y = 102 and ends at 102 + 2106 = 2208,
    // which leaves 2340 - 2208 = 132 px at the top. Divided by the height, this gives vertical
    // anchors of about 0.0436 and 0.9436.
    UseScreen(1080, 2340);
    engine::Settings::LoadJson(nlohmann::json::parse(
        R"({"display": {"simulated_safe_area": "0,102,1080,2106", "simulated_dpi": 420}})"));
    shell::ApplySimulatedScreen();
    EXPECT_FLOAT_EQ(engine::Screen::Current().dpi, 420.0f);
    EXPECT_EQ(engine::Screen::Current().width, 1080) << "the size stays the window's";

    GameObject& canvas = engine::ui::CreateCanvas(world(), "Canvas", 0);
    GameObject& panel = shell::CreateSafeAreaPanel(canvas);
    engine::RectTransform& rect = *panel.GetComponent<engine::RectTransform>();
    EXPECT_NEAR(rect.anchorMin().x, 0.0f, 1e-6);
    EXPECT_NEAR(rect.anchorMin().y, 102.0f / 2340.0f, 1e-6);
    EXPECT_NEAR(rect.anchorMax().x, 1.0f, 1e-6);
    EXPECT_NEAR(rect.anchorMax().y, 2208.0f / 2340.0f, 1e-6);
    EXPECT_EQ(rect.offsetMin(), (engine::Vec2{0, 0})) << "the anchors alone place the panel";
    EXPECT_EQ(rect.offsetMax(), (engine::Vec2{0, 0}));

    // Without a cut-out the panel covers the screen again.
    UseScreen(1080, 2340);
    // Called directly, so the new anchors can be checked without stepping a frame.
    panel.GetComponent<shell::SafeAreaHelper>()->ApplySafeArea();
    EXPECT_EQ(rect.anchorMin(), (engine::Vec2{0, 0}));
    EXPECT_EQ(rect.anchorMax(), (engine::Vec2{1, 1}));
}

// Each setting is bad in its own way, a rectangle of three numbers and a negative dpi. Both have
// to be named in the log, so the first failure must not hide the second.
TEST_F(ScalerTest, BadSimulationSettingsAreLoggedAndChangeNothing) {
    UseScreen(1080, 2340);
    const engine::Screen before = engine::Screen::Current();
    engine::Settings::LoadJson(nlohmann::json::parse(
        R"({"display": {"simulated_safe_area": "0,102,1080", "simulated_dpi": -3}})"));
    engine::log::Capture log;
    shell::ApplySimulatedScreen();
    EXPECT_TRUE(log.Contains("display.simulated_safe_area"));
    EXPECT_TRUE(log.Contains("display.simulated_dpi"));
    EXPECT_EQ(engine::Screen::Current().safeArea, before.safeArea);
    EXPECT_FLOAT_EQ(engine::Screen::Current().dpi, before.dpi);

    // The shipped defaults simulate nothing.
    engine::Settings::LoadJson(
        nlohmann::json::parse(R"({"display": {"simulated_safe_area": "", "simulated_dpi": 0}})"));
    // Comparing the generation, not the fields, asks that the screen be left alone altogether.
    const std::uint64_t generation = engine::Screen::generation();
    shell::ApplySimulatedScreen();
    EXPECT_EQ(engine::Screen::generation(), generation);
}

TEST_F(ScalerTest, URITextOpensOnlyWebAddresses) {
    engine::Settings::LoadJson(nlohmann::json::parse(R"({"device": {"browser_command": ""}})"));
    // The label's text is the address to open, so it is added along with the button before
    // URIText.
    auto makeLink = [&](const std::string& text) -> engine::Button& {
        GameObject& object = world().Create("Link");
        engine::ui::AddLabel(object, text, 40, engine::Color{});
        engine::Button& button = object.AddComponent<engine::Button>();
        object.AddComponent<shell::URIText>();
        return button;
    };
    engine::Button& good = makeLink("https://example.org/privacy");
    engine::Button& bad = makeLink("file:///etc/passwd");
    // A frame passes between building the links and pressing them, so that the components can
    // start first.
    engine_->StepFrames(1);

    engine::log::Capture log;
    good.Press();
    EXPECT_TRUE(log.Contains("OpenURL: https://example.org/privacy"));
    bad.Press();
    EXPECT_TRUE(log.Contains("URIText: cannot open \"file:///etc/passwd\""));
}

}  // namespace
