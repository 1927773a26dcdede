#include "engine/audio/MixerOutput.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/platform/Log.h"

namespace engine {
namespace {

constexpr int kInitialChannels = 16;
constexpr int kMaxChannels = 256;

std::string SdlError() {
    const char* text = SDL_GetError();
    return text && *text ? text : "unknown SDL error";
}

// SDL_mixer 2.6 does not expose the id of the device it opened, and SDL_PauseAudio acts only
// on the legacy device 1. Ours is the one output device that is playing right after the open.
SDL_AudioDeviceID FindMixerDevice() {
    for (SDL_AudioDeviceID id = 1; id <= 32; ++id) {
        if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) return id;
    }
    return 0;
}

}  // namespace

Result<std::unique_ptr<MixerOutput>> MixerOutput::Open(const Options& options) {
    // An override, so SDL_AUDIODRIVER in the environment cannot replace a configured driver;
    // without one the hint is reset and the environment or SDL's default applies.
    if (options.driver.empty()) {
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    } else {
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, options.driver.c_str(), SDL_HINT_OVERRIDE);
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return Error{"SDL audio: " + SdlError()};
    }
    const int buffer = std::clamp(options.bufferFrames, 256, 8192);
    if (Mix_OpenAudio(AudioClip::kDefaultSampleRate, AUDIO_S16SYS, 2, buffer) != 0) {
        std::string error = "SDL_mixer: " + SdlError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return Error{error};
    }
    std::unique_ptr<MixerOutput> out(new MixerOutput());
    Uint16 format = 0;
    Mix_QuerySpec(&out->frequency_, &format, &out->channels_);
    out->format_ = format;
    out->busy_.assign(static_cast<std::size_t>(Mix_AllocateChannels(kInitialChannels)), false);
    out->deviceId_ = FindMixerDevice();
    if (out->deviceId_ == 0) {
        Log("audio: the mixer's device was not found; it will not be paused while idle");
    }
    Log("audio: sound device open (" + std::to_string(out->frequency_) + " Hz, " +
        std::to_string(out->channels_) + " channels, driver " +
        (SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?") + ")");
    return out;
}

MixerOutput::~MixerOutput() {
    Mix_HaltChannel(-1);
    for (auto& [key, converted] : chunks_) Mix_FreeChunk(converted.chunk);
    chunks_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerOutput::ChunkFor(const AudioClipPtr& clip, std::string& error) {
    if (auto it = chunks_.find(clip.get()); it != chunks_.end()) return it->second.chunk;
    DropUnusedChunks();

    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, static_cast<Uint8>(clip->channels()),
                          clip->sampleRate(), format_, static_cast<Uint8>(channels_),
                          frequency_) < 0) {
        error = "cannot convert clip '" + clip->name() + "': " + SdlError();
        return nullptr;
    }
    const std::size_t bytes = clip->samples().size() * sizeof(float);
    Converted converted;
    converted.clip = clip;
    converted.data.resize(bytes * static_cast<std::size_t>(std::max(1, cvt.len_mult)));
    std::memcpy(converted.data.data(), clip->samples().data(), bytes);
    cvt.buf = converted.data.data();
    cvt.len = static_cast<int>(bytes);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        error = "cannot convert clip '" + clip->name() + "': " + SdlError();
        return nullptr;
    }
    converted.data.resize(static_cast<std::size_t>(cvt.needed ? cvt.len_cvt : cvt.len));
    // The chunk borrows the buffer; Mix_FreeChunk then frees only the chunk itself.
    converted.chunk =
        Mix_QuickLoad_RAW(converted.data.data(), static_cast<Uint32>(converted.data.size()));
    if (converted.chunk == nullptr) {
        error = "cannot load clip '" + clip->name() + "': " + SdlError();
        return nullptr;
    }
    Mix_Chunk* chunk = converted.chunk;
    chunks_.emplace(clip.get(), std::move(converted));
    return chunk;
}

void MixerOutput::DropUnusedChunks() {
    // A clip held by nobody but this cache plays on no voice (voices hold their clip).
    for (auto it = chunks_.begin(); it != chunks_.end();) {
        if (it->second.clip.use_count() == 1) {
            Mix_FreeChunk(it->second.chunk);
            it = chunks_.erase(it);
        } else {
            ++it;
        }
    }
}

int MixerOutput::FreeChannel() {
    // Channels are handed out here, never by the mixer's own choice, so that ending a voice
    // can never halt a channel that was since given to another one.
    for (std::size_t i = 0; i < busy_.size(); ++i) {
        if (!busy_[i]) return static_cast<int>(i);
    }
    if (busy_.size() >= static_cast<std::size_t>(kMaxChannels)) return -1;
    const int grown = Mix_AllocateChannels(static_cast<int>(busy_.size()) * 2);
    const int first = static_cast<int>(busy_.size());
    busy_.resize(static_cast<std::size_t>(std::max(grown, first)), false);
    return grown > first ? first : -1;
}

int MixerOutput::Play(const AudioClipPtr& clip, float gain, bool loop, std::string& error) {
    Mix_Chunk* chunk = ChunkFor(clip, error);
    if (chunk == nullptr) return -1;
    const int channel = FreeChannel();
    if (channel < 0) {
        error = "all " + std::to_string(busy_.size()) + " mixer channels are in use";
        return -1;
    }
    Mix_Volume(channel,
               static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        error = "cannot play clip '" + clip->name() + "': " + SdlError();
        return -1;
    }
    busy_[static_cast<std::size_t>(channel)] = true;
    return channel;
}

void MixerOutput::Halt(int channel) {
    if (channel < 0 || static_cast<std::size_t>(channel) >= busy_.size()) return;
    Mix_HaltChannel(channel);
    busy_[static_cast<std::size_t>(channel)] = false;
}

void MixerOutput::SetGain(int channel, float gain) {
    if (channel < 0 || static_cast<std::size_t>(channel) >= busy_.size()) return;
    Mix_Volume(channel,
               static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

void MixerOutput::SetPaused(bool paused) {
    if (paused == paused_ || deviceId_ == 0) return;
    SDL_PauseAudioDevice(deviceId_, paused ? 1 : 0);
    paused_ = paused;
}

}  // namespace engine
