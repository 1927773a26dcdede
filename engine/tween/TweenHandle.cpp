/*
 * Passes settings and kills on to a tween through a weak pointer, locked for the length of each
 * call. Once the tween is gone the calls do nothing, and the setters still return the handle so
 * that a chain goes on.
 */
#include "engine/tween/TweenHandle.h"

namespace engine {

TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (auto core = core_.lock()) core->SetEase(ease);
    return *this;
}

TweenHandle& TweenHandle::SetDelay(double seconds) {
    if (auto core = core_.lock()) core->SetDelay(seconds);
    return *this;
}

TweenHandle& TweenHandle::SetLoops(int cycles, LoopType type) {
    if (auto core = core_.lock()) core->SetLoops(cycles, type);
    return *this;
}

TweenHandle& TweenHandle::SetRealTime(bool realTime) {
    if (auto core = core_.lock()) core->SetRealTime(realTime);
    return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> done) {
    if (auto core = core_.lock()) core->SetOnComplete(std::move(done));
    return *this;
}

bool TweenHandle::IsActive() const {
    auto core = core_.lock();
    return core != nullptr && !core->finished();
}

void TweenHandle::Kill(bool complete) {
    // The lock keeps the tween alive while Finish runs its completion callback.
    if (auto core = core_.lock()) core->Finish(complete);
}

}  // namespace engine
