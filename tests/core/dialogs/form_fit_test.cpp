// Every text of a form shown whole: number boxes grown, their neighbours giving way, captions
// placed by FitCaption, and the font made smaller until everything fits.

#include "dialogs/form_fit.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>

namespace halvick::test {
namespace {

using Kind = ControlKind;

// At 96 dpi, 15 twips to a pixel: a number box with its right-aligned label, a list to its
// right 5 pixels away with its label above it, a second box far from a button on its row,
// and a label that wraps.
constexpr std::array<ControlSpec, 7> kControls{{
    {"lblSize", Kind::kLabel, "&Size:", "", 0, 300, 600, 240, 0, TextAlign::kRight},
    {"box", Kind::kTextBox, "6", "", 675, 300, 450, 240, 1},
    {"lblItems", Kind::kLabel, "&Items:", "", 1260, 0, 600, 240, 2},
    {"list", Kind::kListBox, "", "", 1200, 270, 1500, 900, 3},
    {"box2", Kind::kTextBox, "7", "", 675, 1200, 450, 240, 4},
    {"far", Kind::kButton, "Go", "", 2400, 1200, 450, 240, 5},
    {"note", Kind::kLabel, "Some words", "", 0, 1500, 1500, 240, 6},
}};
const FormSpec kForm{"frmFit", "Fit", 3000, 1800, 0, 0, kControls};

// What each control needs: its need at size 10, in proportion at other sizes; the wrapping
// label needs size + extra rows.
struct Needs {
  std::map<std::string, int> Widths;
  int NoteExtra = 0;
};

FormFit Fit(const Needs& needs, LabelText labels) {
  return FitForm(kForm, 96, labels, 10, 8,
                 [&](const ControlSpec& c, std::int32_t size, std::int32_t wrapWidth) {
                   if (wrapWidth > 0) return size + needs.NoteExtra;
                   const auto found = needs.Widths.find(std::string(c.Name));
                   return found == needs.Widths.end() ? 0 : found->second * size / 10;
                 });
}

PixelPlace At(const FormFit& fit, std::string_view name) {
  return fit.Places[static_cast<std::size_t>(kForm.Find(name) - kForm.Controls.data())];
}

TEST(FormFitTest, ANumberBoxGrowsRightAndItsNeighbourGivesWay) {
  const FormFit fit = Fit({{{"lblSize", 36}, {"box", 40}, {"lblItems", 30}, {"box2", 40}}},
                          LabelText::kOneLine);
  EXPECT_TRUE(fit.AllFit);
  EXPECT_EQ(fit.FontSize, 10);
  EXPECT_EQ(At(fit, "box"), (PixelPlace{45, 20, 40, 16}));
  // The list keeps its gap of 5 pixels and its right edge; its label moves with it.
  EXPECT_EQ(At(fit, "list"), (PixelPlace{90, 18, 90, 60}));
  EXPECT_EQ(At(fit, "lblItems"), (PixelPlace{94, 0, 40, 16}));
  EXPECT_EQ(At(fit, "lblSize"), (PixelPlace{0, 20, 40, 16}));
  // A neighbour far away stays where it is.
  EXPECT_EQ(At(fit, "box2"), (PixelPlace{45, 80, 40, 16}));
  EXPECT_EQ(At(fit, "far"), (PixelPlace{160, 80, 30, 16}));
}

TEST(FormFitTest, TheFontShrinksAPixelAtATimeUntilEveryTextFits) {
  struct Case {
    const char* what;
    Needs needs;
    LabelText labels;
    std::int32_t size;
    bool allFit;
  };
  const Case cases[] = {
      {"everything fits", {{{"lblSize", 40}, {"box", 30}}}, LabelText::kOneLine, 10, true},
      {"a caption wider than its room", {{{"lblSize", 44}}}, LabelText::kOneLine, 9, true},
      {"a box wider than the form", {{{"box", 360}}}, LabelText::kOneLine, 8, false},
      {"a wrapped text too high", {{}, 7}, LabelText::kWrapped, 9, true},
      {"one line ignores the height", {{}, 7}, LabelText::kOneLine, 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FormFit fit = Fit(c.needs, c.labels);
    EXPECT_EQ(fit.FontSize, c.size);
    EXPECT_EQ(fit.AllFit, c.allFit);
  }
}

TEST(FormFitTest, TwipsBecomePixelsAtTheResolution) {
  const std::pair<std::int32_t, std::int32_t> cases[][2] = {
      {{432, 96}, {29, 0}},  {{1380, 96}, {92, 0}}, {{22, 96}, {1, 0}},  // 1.47
      {{432, 144}, {43, 0}}, {{1380, 192}, {184, 0}}, {{5, 144}, {1, 0}},  // 0.5 up
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c[0].first) + " at " + std::to_string(c[0].second));
    EXPECT_EQ(TwipsToPixels(c[0].first, c[0].second), c[1].first);
  }
}

}  // namespace
}  // namespace halvick::test
