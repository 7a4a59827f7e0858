/*
 * Checks generated plates of cells and the fields cut out of them, where a grid of cell indexes, a
 * picture and the cells' signals have to agree. Generated plates draw their centres from
 * std::rand(), so a test that depends on the layout calls std::srand() just before it builds the
 * plate. Expected values come from the same random sequence, from the input files or from the
 * larger plate a field was cut from. The fixture works on a scratch copy of data/, which lets
 * tests delete input files and write pictures there.
 */
#include "specimen/plate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "specimen_fixture.h"

namespace {

using celvane::test::SpecimenFolder;

// Exact float comparison is right here because the signals compared are copies or come from
// reading the same text.
bool sameSignal(const _rm_signal& a, const _rm_signal& b) {
  for (int i = 0; i < 1581; ++i)
    if (a.get_dot(i).x != b.get_dot(i).x || a.get_dot(i).y != b.get_dot(i).y) return false;
  return true;
}

// File numbers start at 1 and cell indexes at 0, so cell 7 is compared with file 8.
_rm_signal fileSignal(int number) { return _rm_signal("data\\rm_signal\\" + std::to_string(number) + ".txt"); }

struct Centre {
  unsigned x, y;
};

// The centres the generator must place for seed `seed`, from the C library's sequence directly.
std::vector<Centre> expectedCentres(unsigned seed, unsigned w, unsigned h, int n) {
  // Reseeding makes the sequence start afresh, and it leaves the generator advanced by 2 * n
  // draws, so the caller must seed again before building the plate.
  std::srand(seed);
  std::vector<Centre> c;
  for (int i = 0; i < n; ++i) {
    // Two separate statements fix the order of the draws, x before y; inside one expression the
    // order could be left to the compiler.
    const unsigned r1 = static_cast<unsigned>(std::rand());
    const unsigned r2 = static_cast<unsigned>(std::rand());
    // The centre falls in 17..w-1 and 10..h-1, for example 17..1499 and 10..399 on a 1500 x 400
    // plate. The width must exceed 17 and the height 10, or the modulo divides by zero or the
    // unsigned difference wraps.
    c.push_back({r1 % (w - 17) + 17, r2 % (h - 10) + 10});
  }
  return c;
}

class Plate : public SpecimenFolder {};

TEST_F(Plate, EmptyPlateHasAGridOfMinusOneAndTheBackgroundSignal) {
  const _plate plate(30, 20);
  EXPECT_EQ(plate.Get_Width(), 30u);
  EXPECT_EQ(plate.Get_Height(), 20u);
  EXPECT_EQ(plate.map.size(), 600u);
  EXPECT_EQ(plate.Get_Map(29, 19), -1);
  // Column 30 is one past the last; it has to read as -1 and not as the first pixel of the next
  // row.
  EXPECT_EQ(plate.Get_Map(30, 0), -1);
  EXPECT_TRUE(sameSignal(plate.base, _rm_signal("data\\base.txt")));
  EXPECT_EQ(plate.Get_Cell(0).id, -1);
  EXPECT_TRUE(plate.bmp.bmp_buffer.empty());
}

TEST_F(Plate, FillMapIsClippedAtTheRightAndTopEdges) {
  _plate plate(100, 10);
  // Of the 10 x 5 rectangle only columns 95..99 and rows 8..9 lie on the plate, so the returned
  // count is 5 * 2 = 10.
  EXPECT_EQ(plate.Fill_Map(95, 8, 10, 5, 3), 10);
  EXPECT_EQ(plate.Get_Map(99, 9), 3);
  EXPECT_EQ(plate.Get_Map(95, 8), 3);
  EXPECT_EQ(plate.Get_Map(94, 8), -1);
  EXPECT_EQ(plate.Fill_Map(100, 0, 5, 5, 1), 0);
  // As unsigned, -3 is a huge column, so nothing is filled, not even the part that would reach
  // columns 0 and 1.
  EXPECT_EQ(plate.Fill_Map(static_cast<unsigned>(-3), 0, 5, 5, 1), 0);
}

struct PixelCase {
  float stage;
  unsigned pixel;
};

TEST_F(Plate, StagePositionsTruncateTowardZeroAroundTheFieldCentre) {
  const _plate field(1418, 599);
  // The columns fit 6.5 pixels per stage unit around 1418 / 2 = 709. So -109.2 gives 709 - 709.8 =
  // -0.8, which truncates to column 0, where rounding down would give -1.
  const PixelCase columns[] = {{0.0f, 709}, {-0.1f, 708}, {-109.2f, 0}, {1.0f, 715}, {109.0f, 1417}};
  for (const PixelCase& c : columns) EXPECT_EQ(field.To_Pix_X(c.stage), c.pixel) << c.stage;
  const PixelCase rows[] = {{0.0f, 299}, {-0.1f, 298}, {-83.1f, 0}, {1.0f, 302}, {83.0f, 597}};
  for (const PixelCase& c : rows) EXPECT_EQ(field.To_Pix_Y(c.stage), c.pixel) << c.stage;
  EXPECT_EQ(field.To_Pix_X(-200.0f), static_cast<unsigned>(-591)) << "left of the field wraps far outside";
}

TEST_F(Plate, GeneratedPlatePlacesCellsFromRandAndReadsTheirSignals) {
  constexpr unsigned kW = 1500, kH = 400;
  constexpr int kN = 130;
  const std::vector<Centre> centres = expectedCentres(12345, kW, kH, kN);
  // Computing the expected centres used up random numbers, so the same seed is set again right
  // before the constructor draws its own.
  std::srand(12345);
  const _plate plate(kW, kH, kN);
  ASSERT_EQ(plate.cells.size(), static_cast<std::size_t>(kN));
  for (int i = 0; i < kN; ++i) {
    const _plate_cell c = plate.Get_Cell(i);
    ASSERT_EQ(c.id, i);
    EXPECT_EQ(static_cast<unsigned>(c.x), centres[static_cast<std::size_t>(i)].x);
    EXPECT_EQ(static_cast<unsigned>(c.y), centres[static_cast<std::size_t>(i)].y);
    EXPECT_EQ(c.w, 34);
    EXPECT_EQ(c.h, 20);
  }
  // There are 60 signal files and 130 cells, so the files repeat: cell i carries file i % 60 + 1,
  // and cells 0, 60 and 120 share file 1.
  for (int i : {0, 60, 120}) EXPECT_TRUE(sameSignal(plate.Get_Cell(i).r, fileSignal(1))) << i;
  EXPECT_TRUE(sameSignal(plate.Get_Cell(59).r, fileSignal(60)));
  EXPECT_TRUE(sameSignal(plate.Get_Cell(7).r, fileSignal(8)));

  // The grid, rebuilt from the centres: 17 x 10 footprints x-8..x+8, y-5..y+4, later cells on top.
  std::vector<int> grid(kW * kH, -1);
  for (int i = 0; i < kN; ++i)
    for (int dy = -5; dy <= 4; ++dy)
      for (int dx = -8; dx <= 8; ++dx) {
        // Adding a negative offset to an unsigned centre cannot wrap here: centres start at 17 and
        // 10, so the lowest values are 9 and 5. Only the upper limits need the check that follows.
        const unsigned x = centres[static_cast<std::size_t>(i)].x + dx, y = centres[static_cast<std::size_t>(i)].y + dy;
        if (x < kW && y < kH) grid[y * kW + x] = i;
      }
  for (unsigned y = 0; y < kH; ++y)
    for (unsigned x = 0; x < kW; ++x) ASSERT_EQ(plate.Get_Map(x, y), grid[y * kW + x]) << x << "," << y;

  // all.bmp is the plate picture, saved in the working directory.
  const _bitmap_plus saved("all.bmp");
  EXPECT_EQ(saved.Get_width(), static_cast<int>(kW));
  EXPECT_EQ(saved.bmp_buffer, plate.Get_BMP().bmp_buffer);
  // The topmost cell's sprite centre pixel is drawn unchanged.
  const _bitmap_plus sprite("data\\cell.bmp");
  // The last cell is drawn last, so no other sprite can cover its centre.
  const Centre last = centres.back();
  EXPECT_TRUE(plate.bmp.Get_Pix_RGB(last.x, last.y) == sprite.Get_Pix_RGB(17, 10));
}

TEST_F(Plate, PlateWithoutCellsIsOneFlatColour) {
  const _plate plate(200, 100, 0);
  // The expected colour is pixel (1, 1) of the slide picture, which has to fill the plate.
  const _color slide = _bitmap_plus("data\\bk1.bmp").Get_Pix_RGB(1, 1);
  for (unsigned y = 0; y < 100; y += 7)
    for (unsigned x = 0; x < 200; x += 3) ASSERT_TRUE(plate.bmp.Get_Pix_RGB(x, y) == slide);
  for (int v : plate.map) ASSERT_EQ(v, -1);
  const _sub_plate field(plate, 0, 0, 100, 50);
  EXPECT_TRUE(sameSignal(field.Get_RM(0, 0), plate.base));
}

TEST_F(Plate, PlateNarrowerThanHalfACellDoesNotFail) {
  // With these sizes w - 17 and h - 10 are both zero, so the constructor cannot take a plain
  // modulo. The centre is still expected at the offset 17, one column past the right edge.
  const _plate plate(17, 10, 3);
  EXPECT_EQ(plate.cells.size(), 3u);
  EXPECT_EQ(plate.Get_Cell(2).x, 17);
}

TEST_F(Plate, CopiesShareNothing) {
  std::srand(3);
  const _plate plate(300, 100, 5);
  _plate copy = plate;
  // A plate of 5 cells has no index 42, so finding 42 in the original could only come from a
  // shared grid.
  copy.map[0] = 42;
  copy.bmp.Set_Pix_RGB(0, 0, _color(1, 2, 3));
  copy.cells.clear();
  EXPECT_NE(plate.map[0], 42);
  EXPECT_FALSE(plate.bmp.Get_Pix_RGB(0, 0) == _color(1, 2, 3));
  EXPECT_EQ(plate.cells.size(), 5u);
}

class Field : public SpecimenFolder {
 protected:
  void SetUp() override {
    SpecimenFolder::SetUp();
    // GTEST_SKIP leaves only the base SetUp, so without this check the plate would be built
    // although data/ is absent.
    if (IsSkipped()) return;
    std::srand(2024);
    plate_ = std::make_unique<_plate>(6000, 1500, 300);
  }
  std::unique_ptr<_plate> plate_;
};

// Runs the comparison both ways: a cell named by the grid must be held, and a cell wholly hidden
// under later ones must not be.
TEST_F(Field, HoldsExactlyTheCellsItsGridNames) {
  const _sub_plate field(*plate_, 0, 0, 1418, 599);
  std::set<int> named;
  for (unsigned y = 0; y < 599; ++y)
    for (unsigned x = 0; x < 1418; ++x) {
      const int v = plate_->Get_Map(x, y);
      ASSERT_EQ(field.Get_Map(x, y), v);
      if (v >= 0) named.insert(v);
    }
  std::set<int> held;
  for (const auto& [index, cell] : field.cells) {
    held.insert(index);
    EXPECT_EQ(cell.x, plate_->Get_Cell(index).x) << "plate coordinates are kept";
  }
  EXPECT_EQ(held, named);
  EXPECT_FALSE(held.empty());
  for (int index : held) {
    // Wherever the grid names a cell, the field answers with that cell's signal.
    for (unsigned y = 0; y < 599; ++y)
      for (unsigned x = 0; x < 1418; ++x)
        if (field.Get_Map(x, y) == index) {
          EXPECT_TRUE(sameSignal(field.Get_RM_Pix(static_cast<int>(x), static_cast<int>(y)), plate_->Get_Cell(index).r));
          // Leaves both pixel loops at once; one pixel for each held cell is enough.
          goto next;
        }
  next:;
  }
  EXPECT_TRUE(sameSignal(field.Get_RM_Pix(-1, 0), field.base));
  EXPECT_TRUE(sameSignal(field.Get_RM_Pix(1418, 0), field.base));
}

TEST_F(Field, StageOriginIsTheCentrePixel) {
  _plate local(1418, 599);
  // The grid names cell 0 at a single pixel, whatever the size in its record, so an error of one
  // column or row in the stage conversion would give the background signal.
  local.Fill_Map(709, 299, 1, 1, 0);
  _rm_signal marker;
  marker.dots[0] = {1, 2};
  local.cells[0] = _plate_cell(0, 709, 299, 34, 20, marker);
  const _sub_plate field(local, 0, 0, 1418, 599);
  EXPECT_TRUE(sameSignal(field.Get_RM(0, 0), marker));
  EXPECT_TRUE(sameSignal(field.Get_RM(0.2f, 0), field.base));  // 710.3 -> column 710
  // 1e30 lies far beyond the range of an unsigned pixel number, yet the answer must be the
  // background signal.
  EXPECT_TRUE(sameSignal(field.Get_RM(1e30f, 0), field.base));
}

TEST_F(Field, AWindowPastTheSlideEdgeCutsGridAndPictureAlike) {
  // The window starts at column 5672 of 6000, so its first 328 columns lie on the slide and the
  // other 1090 beyond it.
  const _sub_plate field(*plate_, 4 * 1418, 0, 1418, 599);
  ASSERT_EQ(field.bmp.width, 1418);
  ASSERT_EQ(field.bmp.height, 599);
  const _color black(0, 0, 0);
  for (unsigned y = 0; y < 599; y += 7) {
    for (unsigned x = 0; x < 328; ++x) {
      ASSERT_EQ(field.Get_Map(x, y), plate_->Get_Map(4 * 1418 + x, y));
      ASSERT_TRUE(field.bmp.Get_Pix_RGB(x, y) == plate_->bmp.Get_Pix_RGB(4 * 1418 + x, y)) << x << "," << y;
    }
    for (unsigned x = 328; x < 1418; ++x) {
      ASSERT_EQ(field.Get_Map(x, y), -1);
      ASSERT_TRUE(field.bmp.Get_Pix_RGB(x, y) == black) << x << "," << y;
    }
  }
  const _sub_plate top(*plate_, 0, 1200, 1418, 599);  // rows 1200..1499 on the slide, the rest beyond it
  EXPECT_TRUE(top.bmp.Get_Pix_RGB(5, 299) == plate_->bmp.Get_Pix_RGB(5, 1499));
  EXPECT_TRUE(top.bmp.Get_Pix_RGB(5, 300) == black);
  EXPECT_EQ(top.Get_Map(5, 300), -1);
}

TEST_F(Field, MarksLandOnTheFieldImageAndAreSaved) {
  _sub_plate field(*plate_, 1418, 0, 1418, 599);
  field.Mark_Cell(0, 0, 'r');  // centre pixel 709, 299: frame from (684, 279)
  EXPECT_TRUE(field.bmp.Get_Pix_RGB(684, 279) == _color(255, 0, 0));
  // The corner opposite (684, 279) is 49 columns and 39 rows away, so the frame spans 50 x 40
  // pixels.
  EXPECT_TRUE(field.bmp.Get_Pix_RGB(733, 318) == _color(255, 0, 0));
  // Pixel (709, 299) is where stage position (0, 0) lies, so this mark covers the red one.
  field.Mark_Cell_Pix(709, 299, 'k');
  EXPECT_TRUE(field.bmp.Get_Pix_RGB(684, 279) == _color(0, 0, 0));
  // Frame from (-30, -17): only the right end of its top edge and the top of its right edge fall inside.
  field.Mark_Cell_Pix(-5, 3, 'g');
  const _color green(0, 255, 0);
  // The frame's corner is at (-30 + 49, -17 + 39) = (19, 22). From there the strokes reach column
  // 5 and row 11, and the pixels just after them, (4, 22) and (19, 10), stay as they were.
  EXPECT_TRUE(field.bmp.Get_Pix_RGB(5, 22) == green);
  EXPECT_TRUE(field.bmp.Get_Pix_RGB(19, 22) == green);
  EXPECT_TRUE(field.bmp.Get_Pix_RGB(19, 11) == green);
  EXPECT_FALSE(field.bmp.Get_Pix_RGB(4, 22) == green);
  EXPECT_FALSE(field.bmp.Get_Pix_RGB(19, 10) == green);
  field.Get_Img("field.bmp");
  const _bitmap_plus saved("field.bmp");
  EXPECT_EQ(saved.bmp_buffer, field.bmp.bmp_buffer);
}

TEST_F(Plate, MissingBackgroundSignalEndsTheProgramWithAFailureStatus) {
  std::filesystem::remove("data/base.txt");
  // EXPECT_EXIT runs the constructor in a child process, so its exit does not end the test
  // program. The message is a regular expression: four backslashes in the source match one in the
  // output.
  EXPECT_EXIT(_plate(), testing::ExitedWithCode(1), "Open input file error : data\\\\base.txt");
}

TEST_F(Plate, MissingCellSignalEndsTheProcessWithAFailureStatus) {
  // Five cells need files 1 to 5, so the missing third file is met while the cells are made.
  std::filesystem::remove("data/rm_signal/3.txt");
  EXPECT_EXIT(_plate(100, 100, 5), testing::ExitedWithCode(1), "Open input file error : data\\\\rm_signal\\\\3.txt");
}

TEST_F(Plate, MissingSlidePictureEndsTheProcessWithStatusOne) {
  std::filesystem::remove("data/bk1.bmp");
  EXPECT_EXIT(_plate(100, 100, 5), testing::ExitedWithCode(1), "Open input file error");
}

}  // namespace
