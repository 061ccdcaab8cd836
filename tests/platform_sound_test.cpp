/*
 * Checks what Sound does in each mode without making a noise. A temporary file stands in for the
 * speaker device, and the callbacks handed to Sound count bells and record sleeps instead of
 * ringing and waiting. Play writes input events to the file and Written reads them back, so a test
 * can compare tones, lengths and bells.
 */
#include <gtest/gtest.h>
#include <linux/input.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "platform/sound.h"

namespace korva {
namespace {

TEST(PlatformSoundTest, ModeFromVariable) {
  const struct {
    const char* text;
    SoundMode mode;
  } cases[] = {
      {nullptr, SoundMode::Auto},      {"", SoundMode::Auto},           {"auto", SoundMode::Auto},
      {"speaker", SoundMode::Speaker}, {"SPEAKER", SoundMode::Speaker}, {"Bell", SoundMode::Bell},
      {"off", SoundMode::Off},         {"loud", SoundMode::Auto},
  };
  // Names match in any letter case, and an unknown word such as "loud" falls back to Auto, like an
  // unset variable.
  for (const auto& c : cases) {
    EXPECT_EQ(SoundModeFrom(c.text), c.mode) << (c.text ? c.text : "(unset)");
  }
}

// A sound with a file standing in for the speaker device.
class PlatformSoundDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/korva_speakerXXXXXX";
    // mkstemp creates the file under a unique name. Only the name is needed, since Sound is given
    // a path, so the descriptor is closed at once.
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    device = name;
  }
  void TearDown() override { std::remove(device.c_str()); }

  Sound Make(SoundMode mode, const std::string& path) {
    // The callbacks write to the fixture's members, so a Sound made here must not outlive the
    // fixture.
    return Sound(
        mode, path, [this] { ++bells; }, [this](double s) { sleeps.push_back(s); });
  }

  // The tones written to the device, in order (0 stops a tone).
  std::vector<int> Written() const {
    std::ifstream in(device, std::ios::binary);
    std::vector<int> values;
    input_event ev{};
    // Each call opens the file anew and reads whole events from its start, so the result covers
    // everything written since SetUp.
    while (in.read(reinterpret_cast<char*>(&ev), sizeof ev)) {
      EXPECT_EQ(ev.type, EV_SND);
      EXPECT_EQ(ev.code, SND_TONE);
      values.push_back(ev.value);
    }
    return values;
  }

  std::string device;
  int bells = 0;
  std::vector<double> sleeps;
};

TEST_F(PlatformSoundDeviceTest, SpeakerPlaysEachToneForItsLength) {
  Sound sound = Make(SoundMode::Speaker, device);
  // The tone of frequency 0 is a rest: it writes nothing but still sleeps its 0.05 s. 880.4
  // reaches the device as 880, and each sounding tone is followed by a 0.
  const Tone tones[] = {{440, 0.1}, {0, 0.05}, {880.4, 0.2}};
  sound.Play(tones, false);
  EXPECT_EQ(Written(), (std::vector<int>{440, 0, 880, 0}));
  EXPECT_EQ(sleeps, (std::vector<double>{0.1, 0.05, 0.2}));
  EXPECT_EQ(bells, 0);
}

TEST_F(PlatformSoundDeviceTest, StrayTonesAreRestsOrNothing) {
  Sound sound = Make(SoundMode::Speaker, device);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A frequency that is not a number, too high or negative becomes a rest of 0.1 s. A negative or
  // undefined length drops the tone altogether, and 1e12 s is cut to 60.
  const Tone tones[] = {{nan, 0.1}, {1e9, 0.1}, {-50, 0.1}, {440, -1}, {440, nan}, {440, 1e12}};
  sound.Play(tones, false);
  EXPECT_EQ(Written(), (std::vector<int>{440, 0}));
  EXPECT_EQ(sleeps, (std::vector<double>{0.1, 0.1, 0.1, 60}));
}

TEST_F(PlatformSoundDeviceTest, SilenceStopsATone) {
  std::vector<int> atStop;
  Sound* playing = nullptr;
  Sound sound(
      SoundMode::Speaker, device, [] {},
      [&](double) {
        playing->Silence();  // the program ends in the middle of the tone
        atStop = Written();
      });
  // The sleep callback uses this pointer, so it must be set before Play runs.
  playing = &sound;
  const Tone tone[] = {{1000, 0.5}};
  sound.Play(tone, false);
  EXPECT_EQ(atStop, (std::vector<int>{1000, 0}));
  sound.Silence();  // nothing sounds: nothing more is written
  // The list counts from the start of the test: the end of Play and the second Silence together
  // add just one more 0.
  EXPECT_EQ(Written(), (std::vector<int>{1000, 0, 0}));
}

TEST_F(PlatformSoundDeviceTest, BellRingsOncePerSoundButNotForTheCue) {
  Sound sound = Make(SoundMode::Bell, device);
  const Tone warble[] = {{800, 0.05}, {1000, 0.05}, {800, 0.05}};
  sound.Play(warble, false);
  EXPECT_EQ(bells, 1);
  // The true marks a cue, which rings no bell, and neither does an empty sound, so the count stays
  // at 1. Bell mode does not sleep through the tone lengths either.
  sound.Play(warble, true);
  sound.Play({}, false);
  EXPECT_EQ(bells, 1);
  EXPECT_TRUE(sleeps.empty());
  EXPECT_TRUE(Written().empty());
}

TEST_F(PlatformSoundDeviceTest, AutoTakesTheSpeakerWhenItOpens) {
  const Tone tone[] = {{440, 0.1}};
  Sound withSpeaker = Make(SoundMode::Auto, device);
  withSpeaker.Play(tone, false);
  EXPECT_EQ(withSpeaker.mode(), SoundMode::Speaker);
  EXPECT_EQ(Written(), (std::vector<int>{440, 0}));

  // A device that cannot be opened turns Auto into Bell. The single bell comes from this second
  // sound, as the first went to the speaker.
  Sound without = Make(SoundMode::Auto, "/nonexistent/pcspkr");
  without.Play(tone, false);
  EXPECT_EQ(without.mode(), SoundMode::Bell);
  EXPECT_EQ(bells, 1);
}

TEST_F(PlatformSoundDeviceTest, OffAndMissingSpeakerStaySilent) {
  const Tone tone[] = {{440, 0.1}};
  Sound off = Make(SoundMode::Off, device);
  off.Play(tone, false);
  // Speaker asked for by name does not fall back to the bell as Auto does.
  Sound missing = Make(SoundMode::Speaker, "/nonexistent/pcspkr");
  missing.Play(tone, false);
  EXPECT_EQ(bells, 0);
  EXPECT_TRUE(Written().empty());
}

}  // namespace
}  // namespace korva
