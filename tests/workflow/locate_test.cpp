// Cell positioning through the window's positioning run, on field pictures made here: which
// shapes the detection takes as cells under the default and the entered size limits, the edge
// threshold and the pixel count limit, the positions with the coordinate correction, and the
// boxes filled in the marked detection picture.
//
// Expected values come from the geometry of the shapes. A dark w x h rectangle (columns L..L+w-1,
// rows T..T+h-1) on white gives, after the 3 x 3 gradients, a ring of edge pixels over columns
// L-1..L+w and rows T-1..T+h; the one-pixel frame removal shifts everything by one, so its box in
// the detection image is columns L-2..L+w-1 and rows T-2..T+h-1, which the size limits see as
// w + 1 by h + 1. Its centre is column (w+1)/2 + L-2, row (h+1)/2 + T-2, the position that centre
// minus (708, 298) over (6.5, 3.6) micrometres.

#include <algorithm>
#include <cmath>
#include <set>

#include "imaging/bitmap.h"
#include "imaging/bitmap_plus.h"
#include "resources/resource.h"
#include "workflow_fixture.h"

namespace {

constexpr int kWidth = 1418, kHeight = 599;

// The gray level of (c, c, c) as the detection computes it: 0.3 R + 0.59 G + 0.11 B, truncated.
int grayOf(int c) { return static_cast<int>(0.3 * c + 0.59 * c + 0.11 * c); }

// Faint shapes: (245, 245, 245) is gray 244, (254, 254, 254) gray 254, white 255. The strongest
// edge of a uniform shape is 4 x its contrast with what surrounds it.
constexpr std::uint8_t kFaint = 245, kNearWhite = 254;

struct Shape {
  const char* name;
  int left, bottom, width, height;
  std::uint8_t level;
  // Solid rectangles give a hollow ring of edges (4 (w + h) pixels). Columns striped two dark, two
  // white (w = 2 mod 4, so the shape ends on dark) are edge pixels throughout: (w + 2)(h + 2).
  bool striped = false;
  // A level other than white for a 4-pixel margin round the shape.
  std::uint8_t surround = 255;
};

// Pixel counts: A 260, B 384, C 320, D 400, G 1000, H 1040. E's edges are 4 x 11 = 44 strong, above
// the threshold of 40; F's, against its near-white margin, are 4 x 10 = 40, not above it (and
// the margin's own edge against white is 4).
std::vector<Shape> shapes() {
  return {
      {"A 40x25", 100, 100, 40, 25, 20},
      {"B 71x25", 300, 100, 71, 25, 20},
      {"C 55x25", 500, 100, 55, 25, 20},
      {"D 55x45", 700, 100, 55, 45, 20},
      {"E faint", 100, 300, 40, 25, kFaint},
      {"F fainter", 300, 300, 40, 25, kFaint, false, kNearWhite},
      {"G striped, 1000 pixels", 500, 300, 38, 23, 20, true},
      {"H striped, 1040 pixels", 700, 300, 38, 24, 20, true},
  };
}

void writeField(const std::filesystem::path& path, const std::vector<Shape>& list) {
  std::vector<std::uint8_t> levels(static_cast<std::size_t>(kWidth) * kHeight, 255);
  for (const Shape& s : list) {
    for (int y = s.bottom - 4; y < s.bottom + s.height + 4; ++y)
      for (int x = s.left - 4; x < s.left + s.width + 4; ++x) levels[static_cast<std::size_t>(y) * kWidth + x] = s.surround;
    for (int y = s.bottom; y < s.bottom + s.height; ++y)
      for (int x = s.left; x < s.left + s.width; ++x)
        if (!s.striped || (x - s.left) % 4 < 2) levels[static_cast<std::size_t>(y) * kWidth + x] = s.level;
  }
  writeGrayPicture(path, kWidth, kHeight, levels);
}

// Box of a shape in the detection image (1416 x 597): columns [left, right], rows [top, bottom].
struct Box {
  int left, right, top, bottom;
};
Box boxOf(const Shape& s) { return {s.left - 2, s.left + s.width - 1, s.bottom - 2, s.bottom + s.height - 1}; }

std::pair<double, double> positionOf(const Shape& s, double xCorrect, double yCorrect) {
  const Box b = boxOf(s);
  const int cx = (b.right - b.left) / 2 + b.left, cy = (b.bottom - b.top) / 2 + b.top;
  return {(cx - 708) / 6.5 + xCorrect, (cy - 298) / 3.6 + yCorrect};
}

class LocateTest : public WorkflowTest {
 protected:
  void SetUp() override {
    WorkflowTest::SetUp();
    ASSERT_EQ(255 - grayOf(kFaint), 11);
    ASSERT_EQ(grayOf(kNearWhite) - grayOf(kFaint), 10);
    writeField(host(kField), shapes());
    setCollectionNumber(1);
    command(res::kIdParaCoordinate);
    dlg->m_dlgCoor.setItemText(1067, "1.5");
    confirm(dlg->m_dlgCoor, 1068, "-2.25");
  }

  // One positioning run over the field; the stored positions in detection order, and the
  // marked detection picture it wrote.
  std::vector<std::pair<double, double>> position(_bitmap* mark) {
    const std::vector<std::string> before = filesIn("Mark");
    dlg->m_strImagePath = kField;
    dlg->SetStatus("");
    click(res::kIdcPosition);
    EXPECT_EQ(tickUntil("Position finish", 2), 1);
    std::vector<std::pair<double, double>> stored;
    for (int i = 0; i < static_cast<int>(dlg->m_dFieldCells[0]); ++i)
      stored.emplace_back(dlg->m_dPosX[0][i], dlg->m_dPosY[0][i]);
    std::vector<std::string> written;
    const std::vector<std::string> after = filesIn("Mark");
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(written));
    EXPECT_EQ(written.size(), 1u);
    if (written.size() == 1) *mark = _bitmap("C://Mark//" + written[0]);
    return stored;
  }

  // The positions of the named shapes, in the detection's order (lowest box first).
  static std::vector<std::pair<double, double>> expected(const std::set<std::string>& names) {
    std::vector<Shape> accepted;
    for (const Shape& s : shapes())
      if (names.count(s.name)) accepted.push_back(s);
    std::sort(accepted.begin(), accepted.end(), [](const Shape& a, const Shape& b) {
      return std::pair(a.bottom, a.left) < std::pair(b.bottom, b.left);
    });
    std::vector<std::pair<double, double>> out;
    for (const Shape& s : accepted) out.push_back(positionOf(s, 1.5, -2.25));
    return out;
  }

  // Every shape's box is filled white in the marked picture exactly when it was accepted; the
  // last row and column of a box stay as the edge image had them, and so does the inside of a
  // rejected ring.
  static void expectMarks(const _bitmap& mark, const std::set<std::string>& names) {
    ASSERT_EQ(mark.bit_count, 8);
    ASSERT_EQ(mark.width, kWidth - 2);
    ASSERT_EQ(mark.height, kHeight - 2);
    auto level = [&](int x, int y) { return static_cast<int>(mark.row(y)[x]); };
    for (const Shape& s : shapes()) {
      if (s.striped || s.level != 20) continue;  // no hollow inside to look at
      const Box b = boxOf(s);
      const bool accepted = names.count(s.name) > 0;
      for (int y = b.top + 3; y < b.bottom - 3; ++y)
        for (int x = b.left + 3; x < b.right - 3; ++x)
          ASSERT_EQ(level(x, y), accepted ? 255 : 0) << s.name << " at " << x << "," << y;
      EXPECT_EQ(level(b.right - 3, b.bottom - 3), accepted ? 255 : 0) << s.name << ": the box's last inside pixel";
    }
  }

  // The run stored exactly the named shapes' positions and marked exactly their boxes.
  static void expectAccepted(const std::vector<std::pair<double, double>>& stored, const _bitmap& mark,
                             const std::set<std::string>& names) {
    const auto want = expected(names);
    ASSERT_EQ(stored.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_DOUBLE_EQ(stored[i].first, want[i].first) << i;
      EXPECT_DOUBLE_EQ(stored[i].second, want[i].second) << i;
    }
    expectMarks(mark, names);
  }

  static constexpr const char* kField = "C://Picture//shapes.bmp";
};

TEST_F(LocateTest, DefaultLimitsThresholdAndPixelCountDecideTheCells) {
  _bitmap mark;
  const auto stored = position(&mark);
  // B is 72 columns wide, F is below the threshold, H has more than 1000 edge pixels.
  const std::set<std::string> accepted = {"A 40x25", "C 55x25", "D 55x45", "E faint", "G striped, 1000 pixels"};
  expectAccepted(stored, mark, accepted);
}

TEST_F(LocateTest, EnteredCellSizesReplaceTheDefaultLimits) {
  // Heights 5..12 um are 18..43 pixels, widths 8..12 um are 52..78 pixels.
  command(res::kIdParaCellSet);
  dlg->m_dlgScell.setItemText(1069, "5");
  dlg->m_dlgScell.setItemText(1070, "12");
  dlg->m_dlgScell.setItemText(1071, "8");
  confirm(dlg->m_dlgScell, 1072, "12");
  ASSERT_EQ(H_Min, 18);
  ASSERT_EQ(W_Max, 78);
  _bitmap mark;
  const auto stored = position(&mark);
  const std::set<std::string> accepted = {"B 71x25", "C 55x25"};
  expectAccepted(stored, mark, accepted);
}

TEST_F(WorkflowTest, TheCommittedCellPictureIsFoundOnceAtEveryStampedCentre) {
  // The project's cell picture on the project's slide colour, found with the default limits.
  _bitmap_plus field(kWidth, kHeight, "data\\bk1.bmp");
  std::vector<std::pair<int, int>> centres;
  for (int y : {40, 299, 450, 560})
    for (int x : {60, 300, 709, 1000, 1350}) centres.push_back({x, y});
  const std::string empty = "C://Picture//empty.bmp";
  std::filesystem::create_directories(host("C://Picture"));
  field.Save_bmp(empty);
  for (const auto& [x, y] : centres) field.Draw_Cell(static_cast<unsigned>(x), static_cast<unsigned>(y), 34, 20);
  const std::string stamped = "C://Picture//stamped.bmp";
  field.Save_bmp(stamped);

  setCollectionNumber(1);
  dlg->m_strImagePath = empty;
  click(res::kIdcPosition);
  ASSERT_EQ(tickUntil("Position finish", 2), 1);
  EXPECT_EQ(dlg->m_dFieldCells[0], 0) << "the bare slide has no cells";

  dlg->m_strImagePath = stamped;
  dlg->SetStatus("");
  click(res::kIdcPosition);
  ASSERT_EQ(tickUntil("Position finish", 2), 1);
  ASSERT_EQ(dlg->m_dFieldCells[0], static_cast<double>(centres.size()));
  for (const auto& [x, y] : centres) {
    // The stage position of the stamped centre, as the field answers it (709, 299 is its centre).
    const double ex = (x - 709) / 6.5, ey = (y - 299) / 3.6;
    int matches = 0;
    for (int i = 0; i < static_cast<int>(centres.size()); ++i)
      if (std::fabs(dlg->m_dPosX[0][i] - ex) <= 1.0 && std::fabs(dlg->m_dPosY[0][i] - ey) <= 1.0) ++matches;
    EXPECT_EQ(matches, 1) << "cell at pixel " << x << "," << y;
  }
}

}  // namespace
