// Where the before/after labels come to rest in each level: clear of the top bar's buttons,
// which stay on screen through the reveal.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/ui.h"
#include "tests/support/level_test.h"

namespace sudsy {
namespace {

// Checks in every listed scene that the before and after labels do not cover the top buttons. The
// test boots a scene, finds the hidden canvas and shows it, then puts both labels at their resting
// x by hand instead of playing the reveal. Screen rectangles of labels and buttons are then
// compared pair by pair.
bool Overlap(const ScreenRect& a, const ScreenRect& b) {
    // Strict comparisons let edges touch: spans 0 to 10 and 10 to 20 do not overlap. Both axes
    // must overlap to count.
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// The parameter comes through the interface class because the level base already is a test
// fixture.
class RevealLabels : public test::LevelSceneTest,
                     public ::testing::WithParamInterface<const char*> {};

TEST_P(RevealLabels, RestClearOfTheSkipAndToolsButtons) {
    BootScene(GetParam(), {});
    Frames(2);  // past the controllers' start, which hides the canvas again
    Object* canvas = engine().Find("BeforeAfterCanvas");
    ASSERT_EQ(canvas, nullptr) << "hidden until the reveal";
    // The object list also holds inactive objects, which the lookup by name skips.
    for (const auto& o : engine().objects())
        if (o->name == "BeforeAfterCanvas") canvas = o.get();
    ASSERT_NE(canvas, nullptr);
    // Must precede the label lookups below, which would not find children of a hidden canvas.
    canvas->SetActive(true);
    for (const auto& [label, x] : {std::pair{"BeforeAfterCanvas/BeforeText", -290.0f},
                                   std::pair{"BeforeAfterCanvas/AfterText", 290.0f}}) {
        Object* text = engine().Find(label);
        ASSERT_NE(text, nullptr) << label;
        auto* rect = text->GetComponent<RectTransform>();
        // Only x is replaced; the height stays as the scene sets it.
        rect->SetAnchoredPosition({x, rect->anchoredPosition().y});
    }
    for (const char* label : {"BeforeAfterCanvas/BeforeText", "BeforeAfterCanvas/AfterText"}) {
        Object* text = engine().Find(label);
        ASSERT_NE(text, nullptr) << label;
        const auto at = ElementScreenRect(*text);
        // Measured after both labels are placed; an element without a rectangle fails here and is
        // not taken as clear.
        ASSERT_TRUE(at.has_value()) << label;
        for (const char* button : {"Skip", "GalleryButton", "Settings"}) {
            Object* b = engine().Find(button);
            ASSERT_NE(b, nullptr) << button;
            const auto covered = ElementScreenRect(*b);
            ASSERT_TRUE(covered.has_value()) << button;
            EXPECT_FALSE(Overlap(*at, *covered)) << label << " under " << button;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, RevealLabels,
                         ::testing::Values("wind screen", "Tile Floor", "Tyre Rim", "Toilet",
                                           "Washing Machine", "Foam Path", "Pottery Wheel",
                                           "Car Seats", "Sink Drain", "Plate Washing",
                                           "Mobile Phone", "Cat Vacuum", "AC Outdoor Unit",
                                           "Mattress", "Room Vacuum", "Fan", "Steering Wheel",
                                           "Gear Box", "Stove", "Roller Layers", "Car Mat",
                                           "Spike Collecting", "Laser Tray", "WeightScaeCleaning",
                                           "Carpet", "Knife", "Sofa Cushion", "Test Level"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             // Test names allow only letters, digits and underscores, so "Tile
                             // Floor" becomes "Tile_Floor". Scene names must stay distinct after
                             // this.
                             std::string n = p.param;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

}  // namespace
}  // namespace sudsy
