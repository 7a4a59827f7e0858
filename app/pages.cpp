#include "app/pages.h"

#include "app/celvane_dlg.h"

#include "platform/widgets/list_control.h"
#include "platform/widgets/picture_control.h"
#include "resources/resource.h"
#include "resources/templates.h"

CCelvaneDlg* test5 = nullptr;

namespace {

constexpr int kRamanColumn = 3;  // the Cell list's spectrum path

}  // namespace

CAboutDlg::CAboutDlg(platform::Dialog* owner) : Dialog(res::aboutDialog(), owner) {}

bool CAboutDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  setIcon(res::applicationIconXpm());
  return true;
}

bool TabPage::PreTranslateMessage(const platform::Message& message) {
  if (platform::isDialogKey(message)) return false;
  return Dialog::PreTranslateMessage(message);
}

SPicture::SPicture(platform::Dialog* owner) : TabPage(res::picturePage(), owner) {}

bool SPicture::OnInitDialog() {
  m_Picture = picture(res::kIdcPagePicture);
  return TabPage::OnInitDialog();
}

CGraph::CGraph(platform::Dialog* owner) : TabPage(res::graphPage(), owner) {}

bool CGraph::OnInitDialog() { return TabPage::OnInitDialog(); }

Show_information::Show_information(platform::Dialog* owner) : TabPage(res::informationPage(), owner) {
  bind(res::kIdcListInformation, platform::Event::Click, [this] { OnNMClickListInformation(); });
  // The arrow keys show the cell they move to, as a click on its spectrum path does.
  bind(res::kIdcListInformation, platform::Event::RowChanged, [this] {
    dispatch(res::kIdcListInformation, platform::Event::Click, {notification().row, kRamanColumn, 0});
  });
}

bool Show_information::OnInitDialog() {
  TabPage::OnInitDialog();
  test5 = static_cast<CCelvaneDlg*>(owner());
  m_List = list(res::kIdcListInformation);
  m_List->setFullRowSelect(true);
  m_List->insertColumn(0, "ID", 30);
  m_List->insertColumn(1, "Coordinate", 100);
  m_List->insertColumn(2, "Image", 120);
  m_List->insertColumn(3, "Raman", 120);
  // The rows keep the program's own paths ("C://Picture//..."), which the page reads back; the
  // list shows them as paths are read.
  m_List->setPathColumn(2);
  m_List->setPathColumn(3);
  m_List->setFitColumnsToContents(true);
  return true;
}
