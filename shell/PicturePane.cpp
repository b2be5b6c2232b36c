/*
 * Lists the pictures in the user's image folder, makes a thumbnail for each, copies files the user
 * picks into that folder and deletes one on request. CUserImageViewStandard is a dock holding a
 * fixed toolbar over a PictureList; ReloadImages rebuilds `entries_` and the list rows together,
 * so row i always describes `entries_[i]`, and PathOf, DragDataFor and DeleteImage all rely on
 * that. AddImages and DeleteImage change the folder first and then reload, and dragging a row
 * yields mime data that carries the file's path.
 */
#include "shell/PicturePane.h"

#include "canvas/PictureFile.h"
#include "canvas/UserPrompt.h"
#include "model/DataFolders.h"
#include "model/LabelLibrary.h"
#include "resources/ArtResources.h"
#include "shell/DesignView.h"
#include "shell/IconDragList.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QToolBar>

#include <algorithm>

namespace vantrix {

std::vector<UserImageEntry> ListUserImages(const QString& folder) {
    std::vector<UserImageEntry> entries;
    // A missing folder, or a path that is not a directory, gives an empty list, so the pane shows
    // no rows.
    if (!QFileInfo(folder).isDir())
        return entries;
    static const QStringList kExtensions = {QStringLiteral(".jpg"), QStringLiteral(".jpeg"),
                                            QStringLiteral(".png"), QStringLiteral(".bmp")};
    const QFileInfoList infos =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : infos) {
        const QString name = info.fileName();
        // The match is on the suffix only and ignores case, so "Photo.JPG" is listed.
        const bool picture =
            std::any_of(kExtensions.begin(), kExtensions.end(),
                        [&](const QString& e) { return name.endsWith(e, Qt::CaseInsensitive); });
        if (picture && info.isFile())
            entries.push_back({name, folder + QLatin1Char('/') + name});
    }
    // The list rows follow this order, and row indexes later index `entries_`.
    std::sort(entries.begin(), entries.end(), [](const UserImageEntry& a, const UserImageEntry& b) {
        return CollatedLess(a.fileName, b.fileName);
    });
    return entries;
}

QImage MakePictureThumbnail(const QString& path) {
    // The header gives 60 for this size. A 120 x 60 picture scales to 60 x 30 and is drawn at (0,
    // 15), leaving white bands above and below it.
    const int size = IconDragList::kThumbSize;
    QImage thumb(size, size, QImage::Format_RGB32);
    // The white fill is both the margin around a scaled picture and the whole result for an
    // unreadable file.
    thumb.fill(Qt::white);
    // Read as the picture tool reads it: a large picture comes reduced.
    const auto picture = ReadPictureFile(path, true);
    if (!picture || picture->width() <= 0 || picture->height() <= 0)
        return thumb;
    const QImage scaled =
        picture->scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter p(&thumb);
    p.drawImage((size - scaled.width()) / 2, (size - scaled.height()) / 2, scaled);
    return thumb;
}

// The caller reloads the list only when this returns more than zero.
int CopyPicturesInto(const QString& folder, const QStringList& files) {
    int copied = 0;
    for (const QString& file : files) {
        const QString fileName = QFileInfo(file).fileName();
        // An empty name means no free name was found, so the file is skipped without a message.
        const QString name = UniqueChildName(folder, fileName, true);
        if (name.isEmpty())
            continue;
        if (QFile::copy(file, folder + QLatin1Char('/') + name))
            ++copied;
        else
            Prompt().Message(QStringLiteral("图片【%1】复制失败！").arg(fileName));
    }
    return copied;
}

namespace {

// The list shows operation menu 15207 only for a right click on an item.
class PictureList : public IconDragList {
public:
    PictureList(CUserImageViewStandard* pane, QWidget* parent)
        : IconDragList(parent), pane_(pane) {}

protected:
    void contextMenuEvent(QContextMenuEvent* event) override {
        // Menus opened from the keyboard are ignored, as is a right click on empty space below.
        if (event->reason() != QContextMenuEvent::Mouse)
            return;
        QListWidgetItem* hit = itemAt(event->pos());
        if (!hit)
            return;
        // DeleteImage works on the list's current row, so the clicked item must become current
        // before the menu runs.
        setCurrentItem(hit);
        QMenu menu(QStringLiteral("操作"), this);
        menu.setObjectName(QStringLiteral("15207"));
        QAction* remove = menu.addAction(QStringLiteral("删除(&D)\tCtrl+D"));
        remove->setObjectName(QStringLiteral("20008"));
        // exec blocks until the menu closes and returns the chosen action, or null if none was
        // chosen.
        if (menu.exec(event->globalPos()) == remove)
            pane_->DeleteImage();
    }

private:
    CUserImageViewStandard* pane_;
};

} // namespace

CUserImageViewStandard::CUserImageViewStandard(QWidget* parent)
    : QDockWidget(QStringLiteral("我的图标"), parent) {
    setObjectName(QStringLiteral("135"));
    toolBar_ = new QToolBar;
    toolBar_->setObjectName(QStringLiteral("173"));
    toolBar_->setMovable(false);
    toolBar_->setIconSize(QSize(16, 16));
    QAction* add = toolBar_->addAction(QIcon(BitmapResourcePath(173)), QStringLiteral("添加图片"),
                                       this, [this] { AddImages(); });
    add->setObjectName(QStringLiteral("145"));
    // The list must exist before ReloadImages at the end of the constructor fills it.
    list_ = new PictureList(this, nullptr);
    list_->SetDragData([this](int row) { return DragDataFor(row); });
    // Ctrl+D is owned by the list and uses WidgetShortcut, so it fires only while the list has
    // focus and not anywhere else in the main frame.
    auto* remove = new QAction(list_);
    remove->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    remove->setShortcutContext(Qt::WidgetShortcut);
    connect(remove, &QAction::triggered, this, [this] { DeleteImage(); });
    list_->addAction(remove);
    setWidget(FramedListBody(this, toolBar_, list_));
    setFocusProxy(list_);
    ReloadImages();
}

QString CUserImageViewStandard::PathOf(int row) const {
    // A row of -1 (nothing current) or one past the entries gives an empty path, which every
    // caller treats as "nothing to do".
    return row >= 0 && static_cast<size_t>(row) < entries_.size() ? entries_[row].path : QString();
}

QMimeData* CUserImageViewStandard::DragDataFor(int row) const {
    const QString path = PathOf(row);
    // No mime data is made for a file deleted outside the program since the last reload.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return nullptr;
    auto* data = new QMimeData;
    data->setData(QLatin1String(kPictureMimeType), path.toUtf8());
    return data;
}

void CUserImageViewStandard::ReloadImages() {
    // Repainting stays off while the rows are cleared and refilled, and `entries_` is replaced in
    // the same pass to keep the rows and entries in step.
    list_->setUpdatesEnabled(false);
    list_->clear();
    entries_ = ListUserImages(GetUserImagesDir());
    for (const UserImageEntry& entry : entries_) {
        auto* item = new QListWidgetItem(
            QIcon(QPixmap::fromImage(MakePictureThumbnail(entry.path))), entry.fileName, list_);
        item->setToolTip(entry.fileName);
    }
    list_->setUpdatesEnabled(true);
}

void CUserImageViewStandard::AddImages() {
    const QStringList files = Picker().OpenFiles(
        this, QStringLiteral("打开"), QStringLiteral("图片 (*.bmp *.jpg *.jpeg *.png *.gif)"));
    if (files.isEmpty())
        return;
    if (!EnsureFolder(GetUserImagesDir())) {
        Prompt().Message(QStringLiteral("复制失败：无法创建目录"));
        return;
    }
    if (CopyPicturesInto(GetUserImagesDir(), files) > 0)
        ReloadImages();
}

void CUserImageViewStandard::DeleteImage() {
    // With no selection the row is -1, and PathOf then returns empty.
    const int row = list_->currentRow();
    const QString path = PathOf(row);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    // `entries_[row]` is in range here because PathOf returned a path only for a valid row.
    if (!Prompt().AskYesNo(
            QStringLiteral("您确定要删除我的图标 %1 吗？").arg(entries_[row].fileName)))
        return;
    if (QFile::remove(path))
        ReloadImages();
    else
        Prompt().Message(QStringLiteral("删除失败！"));
}

} // namespace vantrix
