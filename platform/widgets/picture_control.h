#pragma once
// A static control that shows an image file, given by its path, scaled into its rectangle
// (aspect ratio kept, centred). An image that cannot be read leaves the control empty.

#include <QImage>
#include <QWidget>
#include <string>

namespace platform {

class PictureControl : public QWidget {
  Q_OBJECT
 public:
  explicit PictureControl(QWidget* parent = nullptr);

  // Shows the image at `path` (a Windows path, see paths.h); false when it cannot be read,
  // leaving the control empty.
  bool load(const std::string& path);
  // Shows the image at `path` when it can be read; otherwise keeps what it shows and returns false.
  bool loadIfReadable(const std::string& path);
  void clear();
  // Shows an image held in memory (an icon); path() becomes empty.
  void setImage(const QImage& image);
  bool hasImage() const { return !image_.isNull(); }
  const std::string& path() const { return path_; }
  QSize imageSize() const { return image_.size(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
  std::string path_;
};

}  // namespace platform
