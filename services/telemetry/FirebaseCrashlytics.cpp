/*
 * Keeps a ready flag in step with the initializer, by its event or by its current state, and
 * unsubscribes on destruction.
 */
#include "services/telemetry/FirebaseCrashlytics.h"

#include "engine/platform/Log.h"
#include "services/consent_config/FirebaseInitializer.h"

namespace services {

void FirebaseCrashlytics::Start() {
    engine::Log("Crashlytics Init");
    FirebaseInitializer* initializer = FirebaseInitializer::instance();
    if (initializer == nullptr) return;
    initializer_ = engine::MakeRef(initializer);
    initializedToken_ = initializer->onFirebaseInitialized.Add([self = engine::MakeRef(this)] {
        if (FirebaseCrashlytics* crash = self.get()) crash->_isFirebaseReady = true;
    });
    // Covers an initialisation that finished before the subscription above, which would otherwise
    // leave the flag false.
    if (initializer->isFirebaseInitialized()) _isFirebaseReady = true;
}

void FirebaseCrashlytics::OnDestroy() {
    // The initializer may be destroyed first, so the reference is checked before the token is
    // used.
    if (FirebaseInitializer* initializer = initializer_.get())
        initializer->onFirebaseInitialized.Remove(initializedToken_);
    initializedToken_ = 0;
}

}  // namespace services
