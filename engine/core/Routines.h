#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <queue>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Routine.h"

namespace engine {

class Behaviour;

// Owns every started routine and resumes each when what it waits for is due. Waits on
// time sit in two heaps ordered by deadline, so a frame costs nothing for routines that
// are not yet due. A wait never ends in the frame it began, except an EndOfFrame wait.
class Routines {
  public:
    Routines() = default;
    Routines(const Routines&) = delete;
    Routines& operator=(const Routines&) = delete;
    ~Routines();

    RoutineHandle Start(Behaviour* host, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAllOf(const Behaviour* host);
    bool IsRunning(RoutineHandle handle) const;
    std::size_t Count() const { return entries_.size(); }
    // The host of every running routine, one entry per routine: what a leak check names.
    std::vector<const Behaviour*> Hosts() const;

    // After Update: next-frame waits, then game-time, real-time and condition waits.
    void ResumeDue();
    // After LateUpdate.
    void ResumeEndOfFrame();

    // Seconds of real time until some routine must be resumed; 0 when one waits for the
    // next frame, polls a condition or idly waits for one that now holds, infinity when
    // none waits.
    double SecondsUntilNextWake() const;

    void Clear();

  private:
    struct Entry {
        std::uint64_t id = 0;
        Behaviour* host = nullptr;
        Routine root;
        detail::RoutineStack stack;
        std::uint64_t seq = 0;  // which wait is current; older queue items are stale
        bool running = false;
        bool stopped = false;
    };
    struct Queued {
        std::uint64_t id;
        std::uint64_t seq;
    };
    struct Timed {
        double deadline;
        std::uint64_t order;
        std::uint64_t id;
        std::uint64_t seq;
        bool operator>(const Timed& o) const {
            return deadline != o.deadline ? deadline > o.deadline : order > o.order;
        }
    };
    using TimedHeap = std::priority_queue<Timed, std::vector<Timed>, std::greater<Timed>>;

    Entry* Find(std::uint64_t id, std::uint64_t seq);
    // Whether a queued item is still the routine's current wait (not stopped or moved on).
    bool IsCurrent(std::uint64_t id, std::uint64_t seq) const;
    bool AnyCurrent(const std::vector<Queued>& queue) const;
    bool AnyHolds(const std::vector<Queued>& queue) const;  // a current wait's condition
    // Pops the waits of stopped routines off the top, so their deadlines wake nobody.
    void DropStaleTop(TimedHeap& heap) const;
    void Resume(Entry& entry);
    void File(Entry& entry);
    void Erase(std::uint64_t id);
    void DrainQueue(std::vector<Queued>& queue, bool guardFrame, bool poll);
    void DrainTimed(TimedHeap& heap, double now);

    std::unordered_map<std::uint64_t, std::unique_ptr<Entry>> entries_;
    std::unordered_map<const Behaviour*, std::unordered_set<std::uint64_t>> byHost_;
    std::vector<Queued> nextFrame_;
    std::vector<Queued> until_;
    std::vector<Queued> idleUntil_;
    std::vector<Queued> endOfFrame_;
    // Mutable for DropStaleTop: dropping a dead entry changes no routine's state.
    mutable TimedHeap gameTimed_;
    mutable TimedHeap realTimed_;
    std::uint64_t nextId_ = 1;
    std::uint64_t order_ = 0;
};

}  // namespace engine
