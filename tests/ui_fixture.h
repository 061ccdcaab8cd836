// A toolkit context around the fake platform, built afresh for every test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/palette.h"
#include "tests/fake_platform.h"
#include "ui/poplist.h"
#include "ui/ui.h"

namespace korva::testing {

struct WithFakePlatform {
  FakePlatform os;
};

// The fake platform comes first, so that the toolkit is built on it.
struct UiBench : WithFakePlatform, StandAloneUi {
  UiBench() : StandAloneUi(os) {}
};

class UiTest : public ::testing::Test, public UiBench {
 protected:
  void UseMonochrome() {
    palette = kMonochromePalette;
    ui.ColourDisplay = false;
  }
};

// The list's refusal sound (also the error beep), for counting.
inline bool IsWarble(const PlayedSound& s) {
  return s.tones.size() == 3 && s.tones[0].hz == 1000 && s.tones[1].hz == 1500 &&
         s.tones[2].hz == 500;
}

// The texts of a list's items, in order.
inline std::vector<std::string> Texts(const ListItems& items) {
  std::vector<std::string> texts;
  for (size_t i = 0; i < items.size(); ++i) texts.emplace_back(items.at(i));
  return texts;
}

}  // namespace korva::testing
