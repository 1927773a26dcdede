/*
 * Turns solver steps into English. Sentence picks which one or two steps of a run to tell and
 * hands them to PlacementClause or EliminationClause. Those return lower-case clauses without a
 * full stop, so that Sentence can join them and then add the capital and the punctuation itself.
 * The wording comes from the step's own fields and never from a grid, so it relies on the order in
 * which the step lists its units and proof cells.
 */
#include "game/board/StepText.h"

#include <vector>

namespace game::solver {
namespace {

std::string Number(int index) {
    return std::to_string(index + 1);
}

// "1", "1 and 2", "1, 2 and 3".
std::string Listed(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Of three items, the second is preceded by a comma and the third by "and"; of two, the
        // second gets "and" at once.
        if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
        text += items[i];
    }
    return text;
}

// "rows 2 and 7", "columns 1, 4 and 8": lines of one kind.
std::string Lines(std::span<const Unit> units) {
    if (units.empty()) return {};
    std::vector<std::string> numbers;
    for (Unit u : units) numbers.push_back(Number(u.index));
    // The first unit names the kind for the whole list, so the lines must be of one kind; a box
    // would be read as a column.
    const char* kind = units.front().kind == UnitKind::Row ? "row" : "column";
    return std::string(kind) + (units.size() > 1 ? "s " : " ") + Listed(numbers);
}

std::string CellName(int cell) {
    return "row " + Number(cell / 9) + ", column " + Number(cell % 9);
}

// "two ", "three ", or nothing for another count.
const char* Count(std::size_t n) {
    return n == 2 ? "two " : n == 3 ? "three " : "";
}

// `alone` picks the full reason for a naked single. After an elimination that reason would be
// untrue, because a pattern and not a filled cell ruled out some of the digits, so the short
// wording is used.
std::string PlacementClause(const Step& step, bool alone) {
    const std::string digit = std::to_string(step.digit);
    if (step.technique == Technique::HiddenSingle && !step.units.empty()) {
        return "only this cell in " + UnitName(step.units.front()) + " can hold " + digit;
    }
    if (alone) {
        return "its row, column and box hold every other digit, so this cell can only hold " +
               digit;
    }
    return "this cell can only hold " + digit;
}

// Each case checks that the step has the units or proof cells it indexes; one that lacks them
// breaks out to the general line at the end.
std::string EliminationClause(const Step& step) {
    const std::string digits = DigitList(step.digits);
    const std::size_t units = step.units.size();
    switch (step.technique) {
        case Technique::Pointing:
        case Technique::Claiming:
            // One wording serves both techniques because the units come in the order of the
            // argument: first where the digit is confined, then where it is removed.
            if (units < 2) break;
            return "in " + UnitName(step.units[0]) + ", " + digits + " can only go in " +
                   UnitName(step.units[1]) + ", so no other cell in " + UnitName(step.units[1]) +
                   " can hold " + digits;
        case Technique::NakedPair:
        case Technique::NakedTriple:
            if (units < 1) break;
            return std::string("the ") + Count(step.proof.size()) + "marked cells in " +
                   UnitName(step.units[0]) + " can only hold " + digits + ", so no other cell in " +
                   UnitName(step.units[0]) + " can hold " +
                   (step.technique == Technique::NakedPair ? "either" : "any of them");
        case Technique::HiddenPair:
        case Technique::HiddenTriple:
            if (units < 1) break;
            return "in " + UnitName(step.units[0]) + ", " + digits + " fit only the " +
                   Count(step.proof.size()) + "marked cells, so those cells can hold nothing else";
        case Technique::XWing:
        case Technique::Swordfish: {
            // The first half of the units confines the digit and the second half loses it: an
            // X-wing's four units split 2 and 2, a swordfish's six 3 and 3.
            const std::size_t half = units / 2;
            if (half == 0) break;
            const std::span<const Unit> all(step.units);
            return "in " + Lines(all.first(half)) + ", " + digits + " can only go in " +
                   Lines(all.subspan(half)) + ", so no other cell in those " +
                   (all[half].kind == UnitKind::Row ? "rows" : "columns") + " can hold " + digits;
        }
        case Technique::XYWing: {
            if (step.proof.size() < 3) break;
            // The pivot holds one of its two digits, not both.
            const std::size_t split = digits.rfind(" and ");
            // " and " is five characters, so "3 and 8" becomes "3 or 8"; a list of one digit has
            // no " and " and stays as it is.
            std::string either = digits;
            if (split != std::string::npos) either.replace(split, 5, " or ");
            return "the marked cell at " + CellName(step.proof[0]) + " holds " + either +
                   ", and either way one of the two marked cells it sees holds " +
                   std::to_string(step.third) + ", so no cell that sees both of them can hold " +
                   std::to_string(step.third);
        }
        // A single gets here when the step before the last one also placed a digit.
        case Technique::NakedSingle:
        case Technique::HiddenSingle:
            return PlacementClause(step, true);
    }
    return std::string(TechniqueName(step.technique)) + " removes some candidates";
}

std::string Capitalised(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

}  // namespace

std::string UnitName(Unit unit) {
    const char* kind = unit.kind == UnitKind::Row      ? "row "
                       : unit.kind == UnitKind::Column ? "column "
                                                       : "box ";
    return kind + Number(unit.index);
}

std::string DigitList(Mask digits) {
    std::vector<std::string> items;
    for (int d = 1; d <= 9; ++d) {
        if (digits & (1u << (d - 1))) items.push_back(std::to_string(d));
    }
    return Listed(items);
}

std::string Sentence(std::span<const Step> steps) {
    if (steps.empty()) return {};
    const Step& last = steps.back();
    if (!last.places()) return Capitalised(EliminationClause(last)) + ".";
    if (steps.size() == 1) return Capitalised(PlacementClause(last, true)) + ".";
    // Of a longer run only the last two steps are told; the earlier ones are left out.
    const Step& opened = steps[steps.size() - 2];
    return Capitalised(EliminationClause(opened)) + "; now " + PlacementClause(last, false) + ".";
}

}  // namespace game::solver
