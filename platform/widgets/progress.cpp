#include "platform/widgets/progress.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProgressBar>
#include <QWidget>

#include <algorithm>

#include "platform/widgets/dialog.h"

namespace platform {

namespace {

int runningWork = 0;
int keepAliveMs = LongWork::kKeepAliveMs;

constexpr int kBarHeightDlu = 9;
constexpr int kGapDlu = 1;

}  // namespace

void RunProgress::attach(Dialog& dialog, int statusId) {
  QWidget* status = dialog.item(statusId);
  if (!status) return;
  dialog_ = &dialog;
  statusId_ = statusId;
  QWidget* client = status->parentWidget();
  bar_ = new QProgressBar(client);
  bar_->setObjectName(QStringLiteral("runProgress"));
  bar_->setAccessibleName(QStringLiteral("Run progress"));
  bar_->setTextVisible(true);
  const Rect r = dialog.itemRect(statusId);
  const int top = r.bottom + dialog.dluToPixelsY(kGapDlu);
  // The strip below the status line is the status area; the bar never reaches past the window.
  const int height = std::max(1, std::min(dialog.dluToPixelsY(kBarHeightDlu), client->height() - top));
  bar_->setGeometry(r.left, top, r.width(), height);
  dialog.followLayout(bar_);
  bar_->hide();
}

std::string progressText(const std::string& what, int done, int total) {
  std::string text = what + " " + std::to_string(done);
  if (total > 0) text += " of " + std::to_string(total);
  return text;
}

std::string RunProgress::statusText() const { return dialog_ ? dialog_->itemText(statusId_) : std::string(); }

void RunProgress::show(const std::string& text, int done, int total) {
  if (!dialog_) return;
  const std::string current = dialog_->itemText(statusId_);
  // The program put a text of its own there since the last progress text: that is the text to
  // give back at the end.
  if (!shown_ || current != shownText_) ownText_ = current;
  done_ = done;
  shownText_ = text;
  if (total > 0) {
    bar_->setRange(0, total);
    bar_->setValue(std::clamp(done, 0, total));
    bar_->setFormat(QStringLiteral("%p%"));
  } else {
    bar_->setRange(0, 0);  // busy: the total is not known
  }
  bar_->setAccessibleDescription(QString::fromStdString(shownText_));
  dialog_->setItemText(statusId_, shownText_);
  bar_->show();
  shown_ = true;
}

void RunProgress::finish() {
  if (!shown_) return;
  shown_ = false;
  bar_->hide();
  if (dialog_->itemText(statusId_) == shownText_) dialog_->setItemText(statusId_, ownText_);
}

LongWork::LongWork(RunProgress* progress, std::string what, int total)
    : progress_(progress), what_(std::move(what)), total_(total) {
  ++runningWork;
  if (progress_) startText_ = progress_->statusText();
  sinceAlive_.start();
  advance(0);
}

LongWork::~LongWork() {
  --runningWork;
  if (progress_) progress_->finish();
}

void LongWork::advance(int done) {
  const bool known = total_ > 0 && done <= total_;
  const int percent = known ? static_cast<int>(static_cast<long long>(done) * 100 / total_) : -1;
  const bool alive = sinceAlive_.elapsed() >= keepAliveMs;
  // Without a known total there is no percentage to follow: the count is shown as often as the
  // window is kept alive.
  if (progress_ && (percent != shownPercent_ || (!known && alive))) {
    shownPercent_ = percent;
    const int total = known ? total_ : 0;
    const std::string count = progressText(what_, done, total);
    progress_->show(startText_.empty() ? count : startText_ + " (" + count + ")", done, total);
  }
  if (alive) {
    keepWindowAlive();
    sinceAlive_.restart();
  }
}

bool LongWork::running() { return runningWork > 0; }

void LongWork::setKeepAliveInterval(int milliseconds) { keepAliveMs = std::max(0, milliseconds); }

void keepWindowAlive() {
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace platform
