/*
 * Schedules suspended routines. Start files an entry and resumes it at once; when a routine
 * suspends, Resume passes it to File, which puts its id and wait number in the queue or heap for
 * its kind of wait. ResumeDue, and later in the frame ResumeEndOfFrame, take due items out and
 * resume them. The queues hold ids, not pointers, so stopping a routine removes only its entry,
 * and items left behind no longer match and are dropped when met.
 */
#include "engine/core/Routines.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/platform/Log.h"

namespace engine {

Routines::~Routines() {
    Clear();
}

RoutineHandle Routines::Start(Behaviour* host, Routine routine) {
    if (!routine.valid() || routine.done()) {
        LogError("StartRoutine: the routine is empty or already finished");
        return {};
    }
    auto entry = std::make_unique<Entry>();
    entry->id = nextId_++;
    entry->host = host;
    entry->root = std::move(routine);
    entry->root.handle_.promise().stack = &entry->stack;
    entry->stack.current = entry->root.handle_;
    Entry& e = *entry;
    entries_.emplace(e.id, std::move(entry));
    byHost_[host].insert(e.id);
    // Copied before Resume, which erases the entry and leaves e dangling if the routine ends
    // without waiting.
    const RoutineHandle handle{e.id};
    Resume(e);  // runs at once up to its first wait, like a direct call
    return handle;
}

void Routines::Stop(RoutineHandle handle) {
    auto it = entries_.find(handle.id);
    if (it == entries_.end()) return;
    // A coroutine may be destroyed only while suspended, and this one is still on the call stack,
    // so the erasing is left to Resume.
    if (it->second->running) {
        it->second->stopped = true;  // erased when it suspends
        return;
    }
    Erase(handle.id);
}

std::vector<const Behaviour*> Routines::Hosts() const {
    std::vector<const Behaviour*> hosts;
    hosts.reserve(entries_.size());
    for (const auto& [id, entry] : entries_) hosts.push_back(entry->host);
    return hosts;
}

void Routines::StopAllOf(const Behaviour* host) {
    auto it = byHost_.find(host);
    if (it == byHost_.end()) return;
    // A copy, because Stop erases ids from this set and the set itself with its last id.
    std::vector<std::uint64_t> ids(it->second.begin(), it->second.end());
    for (std::uint64_t id : ids) Stop(RoutineHandle{id});
}

bool Routines::IsRunning(RoutineHandle handle) const {
    auto it = entries_.find(handle.id);
    return it != entries_.end() && !it->second->stopped;
}

// Matches only the routine's latest wait: once its second wait is filed as 2, a leftover item
// numbered 1 is stale.
bool Routines::IsCurrent(std::uint64_t id, std::uint64_t seq) const {
    auto it = entries_.find(id);
    return it != entries_.end() && it->second->seq == seq && !it->second->stopped;
}

bool Routines::AnyCurrent(const std::vector<Queued>& queue) const {
    return std::any_of(queue.begin(), queue.end(),
                       [this](const Queued& item) { return IsCurrent(item.id, item.seq); });
}

bool Routines::AnyHolds(const std::vector<Queued>& queue) const {
    return std::any_of(queue.begin(), queue.end(), [this](const Queued& item) {
        auto it = entries_.find(item.id);
        // Checked before the condition is called, so a stopped routine's condition is not run.
        if (it == entries_.end() || !IsCurrent(item.id, item.seq)) return false;
        const std::function<bool()>& condition = it->second->stack.condition;
        return condition && condition();
    });
}

void Routines::DropStaleTop(TimedHeap& heap) const {
    while (!heap.empty() && !IsCurrent(heap.top().id, heap.top().seq)) heap.pop();
}

Routines::Entry* Routines::Find(std::uint64_t id, std::uint64_t seq) {
    auto it = entries_.find(id);
    if (it == entries_.end() || it->second->seq != seq || it->second->stopped) return nullptr;
    return it->second.get();
}

void Routines::Resume(Entry& entry) {
    entry.running = true;
    // Cleared so that a wait still None after the resume means the routine ended, not that an old
    // wait was left over.
    entry.stack.wait = WaitKind::None;
    entry.stack.current.resume();
    entry.running = false;
    if (entry.stopped || entry.stack.finished || entry.stack.wait == WaitKind::None) {
        Erase(entry.id);
        return;
    }
    File(entry);
}

void Routines::File(Entry& entry) {
    const Queued item{entry.id, ++entry.seq};
    switch (entry.stack.wait) {
        case WaitKind::NextFrame:
            nextFrame_.push_back(item);
            break;
        case WaitKind::Until:
            until_.push_back(item);
            break;
        case WaitKind::IdleUntil:
            idleUntil_.push_back(item);
            break;
        case WaitKind::EndOfFrame:
            endOfFrame_.push_back(item);
            break;
        case WaitKind::GameTime:
            gameTimed_.push({entry.stack.deadline, order_++, item.id, item.seq});
            break;
        case WaitKind::RealTime:
            realTimed_.push({entry.stack.deadline, order_++, item.id, item.seq});
            break;
        case WaitKind::None:
            break;
    }
}

void Routines::Erase(std::uint64_t id) {
    auto it = entries_.find(id);
    if (it == entries_.end()) return;
    std::unique_ptr<Entry> entry = std::move(it->second);
    entries_.erase(it);
    auto host = byHost_.find(entry->host);
    if (host != byHost_.end()) {
        host->second.erase(id);
        if (host->second.empty()) byHost_.erase(host);
    }
    // Destroying the frames runs the routine's destructors; it is already out of the tables.
    entry.reset();
}

void Routines::DrainQueue(std::vector<Queued>& queue, bool guardFrame, bool poll) {
    std::vector<Queued> batch;
    // Waits filed during the drain land in the emptied queue, so a routine that waits again is not
    // met twice in one pass.
    batch.swap(queue);
    const std::int64_t frame = Time::frameCount();
    for (const Queued& item : batch) {
        Entry* entry = Find(item.id, item.seq);
        if (entry == nullptr) continue;
        // With the guard, a wait begun in frame 10 is held while the count is 10 and can end from
        // frame 11, so a routine started in Update does not resume later in that same frame.
        const bool tooEarly = guardFrame && entry->stack.frame >= frame;
        if (tooEarly || (poll && !entry->stack.condition())) {
            queue.push_back(item);
            continue;
        }
        Resume(*entry);
    }
}

void Routines::DrainTimed(TimedHeap& heap, double now) {
    // Frame times are sums of fixed steps; the tolerance keeps 0.5 s exactly 30 frames.
    constexpr double kTolerance = 1e-9;
    now += kTolerance;
    const std::int64_t frame = Time::frameCount();
    // Set aside until the loop ends: a zero-second wait begun in this frame is already due, and
    // pushing it straight back would make the loop pop it forever.
    std::vector<Timed> sameFrame;
    while (!heap.empty() && heap.top().deadline <= now) {
        const Timed due = heap.top();
        heap.pop();
        Entry* entry = Find(due.id, due.seq);
        if (entry == nullptr) continue;
        if (entry->stack.frame >= frame) {
            sameFrame.push_back(due);
            continue;
        }
        Resume(*entry);
    }
    for (const Timed& t : sameFrame) heap.push(t);
}

void Routines::ResumeDue() {
    DrainQueue(nextFrame_, /*guardFrame=*/true, /*poll=*/false);
    DrainTimed(gameTimed_, Time::time());
    DrainTimed(realTimed_, Time::unscaledTime());
    DrainQueue(until_, /*guardFrame=*/true, /*poll=*/true);
    DrainQueue(idleUntil_, /*guardFrame=*/true, /*poll=*/true);
}

void Routines::ResumeEndOfFrame() {
    // Without the guard, a wait begun earlier in this frame ends here, while one begun during this
    // drain stays queued for the next frame's.
    DrainQueue(endOfFrame_, /*guardFrame=*/false, /*poll=*/false);
}

double Routines::SecondsUntilNextWake() const {
    constexpr double kNever = std::numeric_limits<double>::infinity();
    // A stopped routine's wait is still queued until its time comes; it wakes nobody.
    if (AnyCurrent(nextFrame_) || AnyCurrent(until_) || AnyCurrent(endOfFrame_)) return 0.0;
    if (AnyHolds(idleUntil_)) return 0.0;
    DropStaleTop(realTimed_);
    DropStaleTop(gameTimed_);
    double wake = kNever;
    if (!realTimed_.empty()) wake = realTimed_.top().deadline - Time::unscaledTime();
    // Turns game time into real time: 2 s left at scale 0.5 is 4 s. At scale 0 game waits are left
    // out, which also avoids dividing by zero.
    if (!gameTimed_.empty() && Time::timeScale() > 0.0) {
        wake = std::min(wake, (gameTimed_.top().deadline - Time::time()) / Time::timeScale());
    }
    // An overdue deadline gives 0; with no timed wait counted, the result is infinity.
    return std::max(0.0, wake);
}

// Takes the first entry afresh each round, because destructors run by Erase may change the table.
void Routines::Clear() {
    while (!entries_.empty()) Erase(entries_.begin()->first);
    byHost_.clear();
    nextFrame_.clear();
    until_.clear();
    idleUntil_.clear();
    endOfFrame_.clear();
    gameTimed_ = {};
    realTimed_ = {};
}

}  // namespace engine
