// Every caption of every dialog template fits the rectangle its control is given, at the font the
// dialog is drawn with: no word cut off, no line below the control's bottom edge. Group-box
// captions sit on the box's top line, and combo boxes are one line high with their list below.

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTest>

#include "main_window_fixture.h"
#include "platform/widgets/group_box.h"
#include "platform/widgets/shade_button.h"
#include "resources/database_dialogs.h"
#include "resources/resource.h"
#include "resources/templates.h"

namespace {

struct Template {
  const char* name;
  const platform::DialogTemplate& (*get)();
};

const Template kTemplates[] = {
    {"main window", res::mainDialog},       {"About", res::aboutDialog},
    {"spectrum page", res::graphPage},      {"Video page", res::picturePage},
    {"Cell page", res::informationPage},    {"Coordinate Correction", res::coorCorrectDialog},
    {"Ceel Size", res::scellDialog},        {"Collection Number", res::collNumberDialog},
    {"Test Parameter", res::tparameterDialog}, {"Open", res::dbSetDialog},
    {"Operation", res::insertDialog},       {"Select", res::dbSearchDialog},
    {"System", res::instrumentSettingsDialog},
};

// The text of a caption drawn in `area` with `flags`, measured by the font's own metrics; the
// caption fits when the measured box lies inside the area.
testing::AssertionResult fits(const QWidget* w, const QString& text, const QRect& area, int flags,
                              const char* what) {
  if (text.isEmpty()) return testing::AssertionSuccess();
  // A word longer than the line is not broken by the painter: measure every word on its own too.
  const QFontMetrics m = w->fontMetrics();
  const QRect needed = m.boundingRect(area, flags, text);
  int widestWord = 0;
  for (const QString& word : text.split(' ', Qt::SkipEmptyParts)) widestWord = std::max(widestWord, m.horizontalAdvance(word));
  if (needed.width() <= area.width() && needed.height() <= area.height() && widestWord <= area.width())
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << what << " \"" << text.toStdString() << "\" needs " << needed.width() << " x "
                                     << needed.height() << " (widest word " << widestWord << ") in "
                                     << area.width() << " x " << area.height();
}

template <class Option>
Option buttonOption(QAbstractButton* b) {
  Option o;
  o.initFrom(b);
  o.text = b->text();
  return o;
}

testing::AssertionResult captionFits(QWidget* w) {
  if (auto* shaded = qobject_cast<platform::ShadeButton*>(w)) {
    QString text = shaded->multiLine() ? shaded->text().simplified() : shaded->text();
    int flags = Qt::AlignCenter | (shaded->multiLine() ? Qt::TextWordWrap : 0);
    return fits(w, text, shaded->captionRect(), flags, "shaded button");
  }
  if (auto* radio = qobject_cast<QRadioButton*>(w)) {
    auto o = buttonOption<QStyleOptionButton>(radio);
    QRect area = radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &o, radio);
    return fits(w, radio->text(), area, Qt::AlignLeft | Qt::AlignVCenter, "radio button");
  }
  if (auto* check = qobject_cast<QCheckBox*>(w)) {
    auto o = buttonOption<QStyleOptionButton>(check);
    QRect area = check->style()->subElementRect(QStyle::SE_CheckBoxContents, &o, check);
    return fits(w, check->text(), area, Qt::AlignLeft | Qt::AlignVCenter, "check box");
  }
  if (auto* push = qobject_cast<QPushButton*>(w)) {
    auto o = buttonOption<QStyleOptionButton>(push);
    QRect area = push->style()->subElementRect(QStyle::SE_PushButtonContents, &o, push);
    return fits(w, push->text(), area, Qt::AlignCenter, "push button");
  }
  if (auto* group = qobject_cast<platform::GroupBox*>(w)) {
    QRect caption = group->captionRect();
    if (!group->rect().contains(caption))
      return testing::AssertionFailure() << "group box caption lies outside the box";
    return fits(w, group->title(), caption, Qt::AlignCenter, "group box");
  }
  if (auto* label = qobject_cast<QLabel*>(w)) {
    return fits(w, label->text(), label->contentsRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, "label");
  }
  return testing::AssertionSuccess();
}

class CaptionFitTest : public MainWindowTest {};

TEST_F(CaptionFitTest, EveryCaptionOfEveryTemplateFitsItsRectangle) {
  for (const Template& t : kTemplates) {
    // The main window as the program sets it up (its buttons shaded); the others as built.
    std::unique_ptr<platform::Dialog> built;
    platform::Dialog* dialog = dlg.get();
    if (&t.get() != &res::mainDialog()) {
      built = std::make_unique<platform::Dialog>(t.get());
      built->Create();
      dialog = built.get();
    }
    QWidget* client = dialog->window()->findChild<QWidget*>("client");
    ASSERT_NE(client, nullptr) << t.name;
    for (QWidget* w : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      EXPECT_TRUE(captionFits(w)) << t.name << ", control " << w->objectName().toStdString();
  }
}

TEST_F(CaptionFitTest, ThePositionBoxShowsItsWidestLinesWhole) {
  // Three-digit coordinates with six decimals: the widest lines a positioning run writes.
  dlg->setItemText(res::kIdcPositions, "X = -108.923077, Y= -165.555556\r\nX = 62.307692, Y= -68.888889\r\n");
  auto* box = qobject_cast<QPlainTextEdit*>(dlg->item(res::kIdcPositions));
  ASSERT_NE(box, nullptr);
  QApplication::processEvents();
  EXPECT_EQ(box->horizontalScrollBar()->maximum(), 0) << "a line runs past the box's right edge";
  EXPECT_FALSE(box->horizontalScrollBar()->isVisible());
  EXPECT_EQ(dlg->itemText(res::kIdcPositions), "X = -108.923077, Y= -165.555556\r\nX = 62.307692, Y= -68.888889\r\n");
}

// The frame's top line is the row of the box's pixels that is drawn across its width; the caption
// is the dark text near the left end. Both are found in the box's own picture.
TEST_F(CaptionFitTest, GroupBoxCaptionsSitOnTheirTopLineInsideTheirRectangle) {
  QWidget* client = dlg->window()->findChild<QWidget*>("client");
  int boxes = 0;
  for (auto* box : client->findChildren<platform::GroupBox*>(Qt::FindDirectChildrenOnly)) {
    if (box->isHidden()) continue;
    ++boxes;
    const QImage picture = box->grab().toImage();
    const QColor background = box->palette().window().color();
    auto differs = [&](int x, int y) { return QColor(picture.pixel(x, y)) != background; };
    int lineRow = -1;
    for (int y = 0; y < picture.height() && lineRow < 0; ++y) {
      int drawn = 0;
      for (int x = picture.width() / 2; x < picture.width() - 2; ++x) drawn += differs(x, y);
      if (drawn > (picture.width() / 2 - 2) * 9 / 10) lineRow = y;
    }
    int textTop = picture.height(), textBottom = -1;
    const int captionEnd = box->fontMetrics().horizontalAdvance(box->title()) + box->fontMetrics().averageCharWidth() * 2;
    for (int y = 0; y < picture.height() / 2; ++y)
      for (int x = 2; x < std::min(captionEnd, picture.width() / 2); ++x)
        if (QColor(picture.pixel(x, y)).lightness() < 100) textTop = std::min(textTop, y), textBottom = std::max(textBottom, y);
    const std::string title = box->title().toStdString();
    ASSERT_GE(lineRow, 0) << title << ": no top line drawn";
    ASSERT_GE(textBottom, 0) << title << ": no caption drawn";
    EXPECT_LT(textTop, lineRow) << title << ": the caption lies below its top line";
    EXPECT_GT(textBottom, lineRow) << title << ": the caption lies above its top line";
  }
  EXPECT_GT(boxes, 0);
}

TEST_F(CaptionFitTest, AComboBoxIsOneLineHighAndDropsItsListToTheTemplateHeight) {
  platform::Dialog editor(res::insertDialog());
  editor.Create();
  editor.show();
  auto* slide = qobject_cast<QComboBox*>(editor.item(res::insert::kSlide));
  ASSERT_NE(slide, nullptr);
  const int templateHeight = editor.dluToPixelsY(60);
  const QRect closed = slide->geometry();
  // One line: no taller than the edit boxes beside it need for their text, and clear of the row
  // below (Temperature and Note/Else).
  EXPECT_LE(closed.height(), slide->fontMetrics().height() * 2);
  for (int below : {res::insert::kTemperature, res::insert::kInstrumentNote})
    EXPECT_FALSE(closed.intersects(editor.item(below)->geometry())) << below;

  for (int i = 0; i < 30; ++i) slide->addItem(QString("Slide %1").arg(i));
  slide->showPopup();
  QTest::qWait(50);
  QWidget* popup = slide->view()->window();
  ASSERT_TRUE(popup->isVisible());
  const int row = slide->view()->sizeHintForRow(0);
  const int dropped = closed.height() + popup->height();
  EXPECT_LE(dropped, templateHeight + row) << "the dropped list is taller than the template";
  EXPECT_GE(dropped, templateHeight - 2 * row) << "the dropped list is much shorter than the template";
  slide->hidePopup();
}

}  // namespace
