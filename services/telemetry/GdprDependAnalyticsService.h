#pragma once

#include <deque>
#include <string>
#include <utility>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "kit/SingletonMono.h"
#include "services/consent_config/GDPRConsent.h"

namespace services {

// The base of every analytics service: an event goes out only while the player's analytics
// consent allows it (unless the service ignores consent) and the service's own readiness
// condition holds. Until then events wait in a queue, which a routine sends once both hold:
// one event per frame, oldest first. Refused consent keeps them queued for the rest of the
// run; nothing is written to disk. Main thread only.
//
// T1 is the concrete service, T2 the payload of one event.
template <class T1, class T2>
class GdprDependAnalyticsService : public kit::SingletonMono<T1> {
  public:
    struct EventType {
        std::string name;
        T2 parameters;
    };

    // Scene data; set before the object's first frame.
    bool _isLog = true;
    // When set, consent is neither waited for nor gates.
    bool isIgnoreConsent = true;

    void LogEvent(T2 parameters) { LogEvent(std::string(), std::move(parameters)); }
    void LogEvent(std::string name, T2 parameters) {
        Log("LogEvent: " + name);
        _LogEvent(EventType{std::move(name), std::move(parameters)});
    }

    // The consent object's analytics decision, whenever it is submitted or re-announced.
    virtual void onConsentAnalytics(bool isAnalytics) {
        Log(std::string("onConsentAnalytics ") + (isAnalytics ? "True" : "False"));
        _isConsentSet = true;
        _isConsentAnalytics = isAnalytics;
        if (!isIgnoreConsent) {
            Log("Initialization...");
            OnInitialization();
        }
    }

    void Log(const std::string& msg) const {
        if (_isLog) engine::Log("Analytics [" + _name + "]: " + msg);
    }

    bool isConsentSet() const { return _isConsentSet; }
    bool isQueueChecking() const { return _isQueueChecking; }
    const std::deque<EventType>& pending() const { return queue; }

  protected:
    void Start() override {
        if (isIgnoreConsent) {
            Log("Initialization...");
            OnInitialization();
            return;
        }
        // Only later announcements count: a decision made before this frame is heard again
        // when the consent object re-announces it.
        GDPRConsent* consent = GDPRConsent::instance();
        if (consent == nullptr) {
            engine::LogError("Analytics [" + _name +
                             "]: no consent object in this frame; every event stays queued");
            return;
        }
        consent_ = engine::MakeRef(consent);
        consentToken_ =
            consent->OnAnalyticsConsent.Add([self = engine::MakeRef(this)](bool isAnalytics) {
                if (auto* service = self.get()) service->onConsentAnalytics(isAnalytics);
            });
    }

    // Routines end with the host's disabling: a later event starts the queue again.
    void OnDisable() override { _isQueueChecking = false; }

    void OnDestroySingleton() override {
        isQuit = engine::Application::IsQuitRequested();
        // The handler holds only a weak reference, so leaving it at quit is harmless; any
        // other time it goes with the service.
        if (!isQuit && consentToken_ != 0) {
            if (GDPRConsent* consent = consent_.get())
                consent->OnAnalyticsConsent.Remove(consentToken_);
        }
        consentToken_ = 0;
    }

    virtual void OnInitialization() = 0;
    virtual bool CheckConditions() = 0;
    virtual void SendEvent(const std::string& name, const T2& parameters) = 0;

    bool _isConsentAllowed() const {
        return isIgnoreConsent || (_isConsentSet && _isConsentAnalytics);
    }

    // Name shown in the log lines; each service sets its own when created.
    std::string _name;
    bool _isConsentSet = false;
    bool _isConsentAnalytics = false;
    bool isQuit = false;
    bool _isQueueChecking = false;
    std::deque<EventType> queue;

  private:
    void _LogEvent(EventType ev) {
        if (_isConsentAllowed() && CheckConditions()) {
            Log("Send event: " + ev.name);
            SendEvent(ev.name, ev.parameters);
            return;
        }
        Log("No consent or conditions not met! Add to queue.");
        queue.push_back(std::move(ev));
        if (!_isQueueChecking) {
            Log("Waiting to send queue not started. Start waiting...");
            // The routine runs at once up to its first wait and marks itself running. An
            // inactive host runs none (logged): a later event, once it is back, starts it.
            this->StartRoutine(_SendingQueue());
        }
    }

    engine::Routine _SendingQueue() {
        Log("Start waiting for send queue!");
        _isQueueChecking = true;
        Log("Wait consent..");
        if (!isIgnoreConsent) co_await WaitConsent();
        Log("Wait conditions...");
        {
            // Readiness changes only in a frame's own work (an event, a routine), so an idle
            // game waiting for it sleeps. A named wait: see FirebaseInitializer::Startup.
            engine::WaitIdleUntil ready{[this] { return CheckConditions(); }};
            co_await std::move(ready);
        }
        Log("Waiting consent and conditions OK!");
        Log("Sending events...");
        while (!queue.empty()) {
            EventType ev = std::move(queue.front());
            queue.pop_front();
            SendEvent(ev.name, ev.parameters);
            co_await engine::NextFrame{};
        }
        _isQueueChecking = false;
        Log("Events queue sended OK!");
    }

    engine::Routine WaitConsent() {
        Log("Start waiting consent...");
        engine::WaitIdleUntil allowed{[this] { return _isConsentAllowed(); }};
        co_await std::move(allowed);
        Log("Waiting consent set - OK!");
    }

    engine::Ref<GDPRConsent> consent_;
    engine::Event<bool>::Token consentToken_ = 0;
};

}  // namespace services
