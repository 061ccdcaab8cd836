#include "platform/sound.h"

#include <fcntl.h>
#include <linux/input.h>
#include <strings.h>
#include <unistd.h>

#include <cmath>

namespace korva {

namespace {

// The speaker sounds 20 Hz to 32767 Hz; a pitch outside, or none, is a rest.
int PitchOf(double hz) {
  if (!std::isfinite(hz) || hz < 20 || hz > 32767) return 0;
  return static_cast<int>(std::lround(hz));
}

// A length that is not a number or negative is none; a long one is cut at a
// minute, so that no stray value holds the program for hours.
double LengthOf(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) return 0;
  return std::min(seconds, 60.0);
}

}  // namespace

SoundMode SoundModeFrom(const char* text) {
  if (text == nullptr) return SoundMode::Auto;
  if (strcasecmp(text, "speaker") == 0) return SoundMode::Speaker;
  if (strcasecmp(text, "bell") == 0) return SoundMode::Bell;
  if (strcasecmp(text, "off") == 0) return SoundMode::Off;
  return SoundMode::Auto;
}

Sound::Sound(SoundMode mode, std::string speakerPath, std::function<void()> bell,
             std::function<void(double)> sleep)
    : mode_(mode),
      speakerPath_(std::move(speakerPath)),
      bell_(std::move(bell)),
      sleep_(std::move(sleep)) {}

Sound::~Sound() {
  Silence();
  if (fd_ >= 0) close(fd_);
}

void Sound::ChooseSpeakerOrBell() {
  if (mode_ != SoundMode::Auto && mode_ != SoundMode::Speaker) return;
  if (fd_ < 0) fd_ = open(speakerPath_.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
  // A speaker asked for by name that cannot be opened stays silent; auto
  // falls back to the bell.
  if (mode_ == SoundMode::Auto) mode_ = fd_ >= 0 ? SoundMode::Speaker : SoundMode::Bell;
}

void Sound::Tone(int hz) {
  if (fd_ < 0) return;
  input_event ev{};
  ev.type = EV_SND;
  ev.code = SND_TONE;
  ev.value = hz;
  const bool written = write(fd_, &ev, sizeof ev) == static_cast<ssize_t>(sizeof ev);
  sounding_ = hz != 0 && written;
}

void Sound::Play(std::span<const korva::Tone> tones, bool cue) {
  ChooseSpeakerOrBell();
  switch (mode_) {
    case SoundMode::Off:
    case SoundMode::Auto:
      return;
    case SoundMode::Bell:
      if (!cue && !tones.empty()) bell_();
      return;
    case SoundMode::Speaker:
      break;
  }
  if (fd_ < 0) return;
  for (const korva::Tone& t : tones) {
    const int hz = PitchOf(t.hz);
    const double seconds = LengthOf(t.seconds);
    if (seconds <= 0) continue;
    if (hz != 0) Tone(hz);
    sleep_(seconds);
    if (hz != 0) Tone(0);
  }
}

void Sound::Silence() {
  if (sounding_) Tone(0);
}

}  // namespace korva
