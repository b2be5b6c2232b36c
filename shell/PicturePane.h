#pragma once

#include <QDockWidget>
#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

class QMimeData;
class QToolBar;

namespace vantrix {

class IconDragList;

// One picture of UserImages.
struct UserImageEntry {
    QString fileName;
    QString path;
};

// Files of folder ending in ".jpg", ".jpeg", ".png" or ".bmp" (any letter case), folders
// left out, in name order.
std::vector<UserImageEntry> ListUserImages(const QString& folder);

// A 60 x 60 white thumbnail with the picture scaled so that its longer side is 60 pixels and
// centred; white alone when the file cannot be decoded (Qt's allocation limit stays on).
QImage MakePictureThumbnail(const QString& path);

// Copies every file into folder under a free name (the name itself, else "a (2).png", ...),
// never overwriting; a file without a free name is skipped. Failed copies are reported with
// "图片【%s】复制失败！". Returns the number of copies made.
int CopyPicturesInto(const QString& folder, const QStringList& files);

// Pane "我的图标" (135): toolbar 173 with "add pictures" (145) over the picture list (188).
class CUserImageViewStandard : public QDockWidget {
public:
    explicit CUserImageViewStandard(QWidget* parent = nullptr);

    void ReloadImages();
    void AddImages();
    // Command 20008 on the list's current item.
    void DeleteImage();

    IconDragList* List() const { return list_; }
    QString PathOf(int row) const;
    QMimeData* DragDataFor(int row) const;

private:
    QToolBar* toolBar_;
    IconDragList* list_;
    std::vector<UserImageEntry> entries_;
};

} // namespace vantrix
