/*
 * Holds one decoded image and, for a loaded file, its path, and draws the image on each paint.
 * Every change of image ends in update(), so the repaint comes later from the event loop.
 */
#include "platform/widgets/picture_control.h"

#include <QPainter>

#include "platform/widgets/paths.h"

namespace platform {

PictureControl::PictureControl(QWidget* parent) : QWidget(parent) {}

bool PictureControl::load(const std::string& path) {
  path_ = path;
  image_ = QImage(QString::fromStdString(toHostPath(path)));
  update();
  return !image_.isNull();
}

bool PictureControl::loadIfReadable(const std::string& path) {
  // Decoded into a local first, so a failure leaves image_ and path_ still matching each other.
  QImage image(QString::fromStdString(toHostPath(path)));
  if (image.isNull()) return false;
  path_ = path;
  image_ = std::move(image);
  update();
  return true;
}

void PictureControl::clear() {
  image_ = QImage();
  path_.clear();
  update();
}

void PictureControl::setImage(const QImage& image) {
  image_ = image;
  path_.clear();
  update();
}

void PictureControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  if (image_.isNull()) return;
  // A 400 x 200 image in a 100 x 100 control becomes 100 x 50, drawn from (0, 25).
  QSize fitted = image_.size().scaled(size(), Qt::KeepAspectRatio);
  QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, image_);
}

}  // namespace platform
