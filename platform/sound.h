// Tones on the PC speaker, or the terminal bell in their place.
//
// KORVA_SOUND chooses: "speaker" plays each tone at its pitch and length through
// the Linux input device of the PC speaker (EV_SND / SND_TONE), "bell" rings the
// terminal bell once for each sound but the short cue, "off" stays silent, and
// "auto" (the default) takes the speaker when its device opens for writing and
// the bell otherwise.
#pragma once

#include <functional>
#include <span>
#include <string>

#include "platform/platform.h"

namespace korva {

constexpr const char* kSpeakerDevice = "/dev/input/by-path/platform-pcspkr-event-spkr";

enum class SoundMode { Auto, Speaker, Bell, Off };

// The mode a KORVA_SOUND value asks for (any case); unset or unknown is Auto.
SoundMode SoundModeFrom(const char* text);

class Sound {
 public:
  // `bell` rings the terminal bell; `sleep` waits while a tone sounds.
  Sound(SoundMode mode, std::string speakerPath, std::function<void()> bell,
        std::function<void(double)> sleep);
  ~Sound();
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  void Play(std::span<const Tone> tones, bool cue);
  // Stops a tone that is sounding (the program is ending in the middle of it).
  void Silence();
  // The mode in force; Auto until the first sound decides it.
  SoundMode mode() const { return mode_; }

 private:
  void ChooseSpeakerOrBell();
  void Tone(int hz);

  SoundMode mode_;
  std::string speakerPath_;
  std::function<void()> bell_;
  std::function<void(double)> sleep_;
  int fd_ = -1;
  bool sounding_ = false;
};

}  // namespace korva
