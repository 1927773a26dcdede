/*
 * Builds a draw list from the canvases' retained runs: command 0 is a rectangle filling the
 * screen, and the runs' slots follow in draw order. One path copies just the non-empty commands
 * into a fresh list. The other keeps empty slots too, so a slot holds its position and can be
 * rewritten in place. It relies on the list's segments, which remember each run's id, version,
 * offset and slot count.
 */
#include "engine/ui/UiRenderer.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiBatch.h"

namespace engine {
namespace {

std::vector<const UiBatch::Run*> Runs(const World& world) {
    std::vector<const UiBatch::Run*> runs;
    for (const UiRunRef& ref : OrderedRuns(world, /*redraw=*/true)) runs.push_back(ref.run);
    return runs;
}

DrawCommand Background(Color background) {
    const Screen& screen = Screen::Current();
    ShapeCommand clear;
    clear.rect = {0.0f, 0.0f, static_cast<float>(screen.width), static_cast<float>(screen.height)};
    clear.color = background;
    return {DrawCommand::Kind::Shape, clear, {}, {}};
}

}  // namespace

void BuildDrawList(const World& world, DrawList& list, Color background) {
    std::vector<DrawCommand> commands{Background(background)};
    for (const UiBatch::Run* run : Runs(world)) {
        for (const DrawCommand& c : run->slots) {
            if (c.kind != DrawCommand::Kind::None) commands.push_back(c);
        }
    }
    list.Assign(std::move(commands));
}

void UpdateDrawList(const World& world, DrawList& list, Color background) {
    const std::vector<const UiBatch::Run*> runs = Runs(world);
    std::vector<DrawList::Segment>& segments = list.segments();
    // An empty list has no background command to replace, so it is rebuilt. Equal ids in the same
    // order with equal slot counts mean the stored offsets still hold.
    bool sameShape = !list.empty() && segments.size() == runs.size();
    for (std::size_t k = 0; sameShape && k < runs.size(); ++k) {
        sameShape = segments[k].source == runs[k]->id && segments[k].count == runs[k]->slots.size();
    }
    if (sameShape) {
        list.BeginEdit();
        // Screen size and colour can change without a run's version moving, so the background is
        // submitted on each update.
        list.Replace(0, Background(background));
        for (std::size_t k = 0; k < runs.size(); ++k) {
            const UiBatch::Run& run = *runs[k];
            DrawList::Segment& segment = list.segments()[k];
            if (segment.version == run.version) continue;
            // `changed` covers a single version step. From 7 to 8 those slots are enough; from 7
            // to 9 the slots changed in step 8 would be missed, so the whole run is copied.
            if (segment.version + 1 == run.version) {
                for (std::uint32_t slot : run.changed) {
                    list.Replace(segment.offset + slot, run.slots[slot]);
                }
            } else {
                for (std::size_t slot = 0; slot < run.slots.size(); ++slot) {
                    list.Replace(segment.offset + slot, run.slots[slot]);
                }
            }
            segment.version = run.version;
        }
        return;
    }
    std::vector<DrawCommand> commands{Background(background)};
    std::vector<DrawList::Segment> shape;
    for (const UiBatch::Run* run : runs) {
        // The offset is taken before the slots are appended. The first run starts at 1, after the
        // background; if it has 3 slots, the next starts at 4.
        shape.push_back({run->id, run->version, commands.size(), run->slots.size()});
        commands.insert(commands.end(), run->slots.begin(), run->slots.end());
    }
    list.Assign(std::move(commands));
    list.segments() = std::move(shape);
}

}  // namespace engine
