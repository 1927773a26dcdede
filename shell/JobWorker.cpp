/*
 * Publishes the newest event hub until that object is destroyed.
 */
#include "shell/JobWorker.h"

namespace shell {

void JobWorker::Awake() {
    instance_ = this;
}

void JobWorker::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
}

}  // namespace shell
