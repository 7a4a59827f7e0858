#pragma once
// Dialog templates as data: a dialog's frame and its numbered controls, laid out in dialog units
// the way a resource script describes them. Dialog builds its window from one of these.

#include <string>
#include <vector>

namespace platform {

// Identifiers of the OK and Cancel buttons, as dialog templates use them.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

enum class ControlKind {
  PushButton,    // a plain push button
  ShadeButton,   // a push button that takes the shade settings (ShadeButton)
  GroupBox,      // a captioned frame drawn behind the controls it surrounds
  Label,         // static text
  Edit,          // an edit box
  List,          // a list control in report view (ListControl)
  Tab,           // a tab strip (TabControl)
  Radio,         // an automatic radio button
  CheckBox,      // an automatic check box
  ComboBox,      // a drop-down combo box
  Picture,       // a static control that shows an image file (PictureControl)
  Custom,        // a control whose widget the owning dialog attaches (attachControl)
};

// Control style bits; combine with |.
enum ControlStyle : unsigned {
  kHidden = 1u << 0,       // created without the visible style
  kMultiLine = 1u << 1,    // edit: several lines; button: text wraps
  kVScroll = 1u << 2,      // edit: vertical scroll bar
  kPassword = 1u << 3,     // edit: masks its text
  kDefault = 1u << 4,      // button: the default button (Enter)
  kFullRow = 1u << 5,      // list: full-row selection
  kEditLabels = 1u << 6,   // list: editable labels (labels are not edited: no handler accepts)
  kFixedWidth = 1u << 7,   // tab: fixed-width tabs
  kSorted = 1u << 8,       // combo box: sorted items
  kReadOnly = 1u << 9,     // edit: read-only
  kTabStop = 1u << 10,
};

// Dialog frame bits.
enum DialogStyle : unsigned {
  kCaption = 1u << 0,      // has a title bar
  kSysMenu = 1u << 1,      // has a system menu (and close box)
  kMinimizeBox = 1u << 2,
  kModalFrame = 1u << 3,
  kTopMost = 1u << 4,      // kept above all other windows
  kCentered = 1u << 5,     // centred on the screen when created
  kBorderless = 1u << 6,   // a page without frame or caption, inside its owner's client area
  kResizable = 1u << 7,    // a sizing border: the user may resize it (see stretchX, stretchY)
  kMaximizeBox = 1u << 8,
};

struct ControlTemplate {
  int id = -1;  // -1 for controls that are never addressed (labels, group boxes)
  ControlKind kind = ControlKind::Label;
  std::string text;  // UTF-8
  int x = 0, y = 0, width = 0, height = 0;  // dialog units
  unsigned style = 0;
  // What assistive technology calls a control without a caption of its own (an edit box, a
  // list); empty: the text of the label before it in template order.
  std::string accessibleName;
  // A button's key sequence ("Ctrl+I"), which presses it from anywhere in the dialog; or empty.
  std::string shortcut;
};

struct DialogTemplate {
  int id = 0;
  std::string caption;  // UTF-8
  int width = 0, height = 0;  // dialog units
  std::string fontFace;       // the face the template names; the nearest installed one is used
  int fontPoints = 9;
  unsigned style = 0;
  std::vector<ControlTemplate> controls;
  // The stretch lines of a dialog whose size may differ from the template's (a kResizable one,
  // or a page sized to what it covers), in dialog units from the client area's left and top; -1
  // for none. See dialog_layout.h.
  int stretchX = -1, stretchY = -1;
  // The order in which Tab visits the controls, by id; controls not named follow in template
  // order. Empty: template order.
  std::vector<int> tabOrder;
};

// A menu bar: top-level menus with their items (text and command id). A mnemonic is the letter
// of the text that is underlined and chosen with the keyboard (Alt+letter on the bar, the letter
// in an open menu); a shortcut is a key sequence such as "Ctrl+O" that runs the item's command
// from anywhere in the window.
struct MenuItemTemplate {
  std::string text;
  int command = 0;
  char mnemonic = 0;
  std::string shortcut;
};
struct MenuTemplate {
  struct Popup {
    std::string text;
    std::vector<MenuItemTemplate> items;
    char mnemonic = 0;
  };
  int id = 0;
  std::vector<Popup> popups;
};

}  // namespace platform
