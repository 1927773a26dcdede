#include "engine/audio/MixerOutput.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "engine/platform/Log.h"

namespace engine {
namespace {

std::string SdlError() {
    const char* text = SDL_GetError();
    return text && *text ? text : "unknown SDL error";
}

// Holds the device's lock, so the audio thread is not inside the mixer meanwhile.
class DeviceLock {
  public:
    explicit DeviceLock(SDL_AudioDeviceID id) : id_(id) { SDL_LockAudioDevice(id_); }
    ~DeviceLock() { SDL_UnlockAudioDevice(id_); }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

  private:
    SDL_AudioDeviceID id_;
};

// The sound library prints its own diagnostics on stderr while SDL probes it (a machine
// without a card gets a screenful of them). While the device opens they go to /dev/null; the
// outcome is logged in one line with SDL's reason.
class QuietStderr {
  public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int saved_ = -1;
};

}  // namespace

Result<std::unique_ptr<MixerOutput>> MixerOutput::Open(const Options& options) {
    // An override, so SDL_AUDIODRIVER in the environment cannot replace a configured driver;
    // without one the hint is reset and the environment or SDL's default applies.
    if (options.driver.empty()) {
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    } else {
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, options.driver.c_str(), SDL_HINT_OVERRIDE);
    }
    std::optional<QuietStderr> quiet(std::in_place);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return Error{"SDL audio: " + SdlError()};
    }
    std::unique_ptr<MixerOutput> out(new MixerOutput(AudioClip::kDefaultSampleRate));
    SDL_AudioSpec want{};
    want.freq = AudioClip::kDefaultSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(std::clamp(options.bufferFrames, 256, 8192));
    want.callback = &MixerOutput::Callback;
    want.userdata = out.get();
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts our stereo float to what the card takes.
    out->deviceId_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    quiet.reset();
    if (out->deviceId_ == 0) {
        std::string error = "SDL audio: " + SdlError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return Error{error};
    }
    Log("audio: sound device open (" + std::to_string(have.freq) + " Hz, " +
        std::to_string(have.channels) + " channels, driver " +
        (SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?") + ")");
    return out;
}

MixerOutput::~MixerOutput() {
    SDL_CloseAudioDevice(deviceId_);  // stops the callback before the mixer goes
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerOutput::Callback(void* self, unsigned char* stream, int bytes) {
    auto* out = static_cast<MixerOutput*>(self);
    const auto frames = static_cast<std::size_t>(bytes) / (2 * sizeof(float));
    out->mixer_.Mix(reinterpret_cast<float*>(stream), frames);
}

int MixerOutput::Play(const AudioClipPtr& clip, float gain, bool loop, std::string& error) {
    if (clip) (void)clip->samples();  // a deferred clip is waited for outside the lock
    DeviceLock lock(deviceId_);
    const int channel = mixer_.Play(clip, gain, loop);
    if (channel < 0) {
        error = clip ? "all " + std::to_string(Mixer::kMaxChannels) + " mixer channels are in use"
                     : "no clip to play";
    }
    return channel;
}

void MixerOutput::Halt(int channel) {
    if (channel < 0) return;
    DeviceLock lock(deviceId_);
    mixer_.Halt(channel);
}

void MixerOutput::SetGain(int channel, float gain) {
    if (channel < 0) return;
    DeviceLock lock(deviceId_);
    mixer_.SetGain(channel, gain);
}

void MixerOutput::SetPaused(bool paused) {
    if (paused == paused_) return;
    SDL_PauseAudioDevice(deviceId_, paused ? 1 : 0);
    paused_ = paused;
}

}  // namespace engine
