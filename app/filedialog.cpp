/*
 * Runs a modal file dialog and returns the one path chosen. Qt's own dialog asks an icon provider
 * about the entries it lists, and the provider here answers from whether an entry is a folder and
 * from its suffix.
 */
#include "filedialog.h"

#include <QFileIconProvider>
#include <QFileInfo>

namespace {

// Icons and type names from the name alone, without reading the file.
class NameOnlyIconProvider final : public QFileIconProvider {
public:
    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo& info) const override {
        // Passing the icon kind instead of the file info keeps the base class from examining the
        // file's type.
        return QFileIconProvider::icon(info.isDir() ? Folder : File);
    }
    QString type(const QFileInfo& info) const override {
        if (info.isDir())
            return QStringLiteral("文件夹");
        const QString suffix = info.suffix();
        // Only the last suffix counts: "a.tar.gz" is shown as "GZ 文件".
        return suffix.isEmpty() ? QStringLiteral("文件")
                                : QStringLiteral("%1 文件").arg(suffix.toUpper());
    }
};

} // namespace

QString chooseFile(QWidget* owner, QFileDialog::AcceptMode mode, const QString& caption,
                   const QString& filter, QString* chosenFilter, const QString& start) {
    // Declared before the dialog so that it is destroyed after it; the dialog does not own its
    // provider.
    NameOnlyIconProvider icons;
    QFileDialog dialog(owner, caption, start, filter);
    // A desktop's own dialog may look into the files; this one is told not to.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&icons);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // Reached only after a choice, so a cancelled dialog leaves the caller's text untouched.
    if (chosenFilter)
        *chosenFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().constFirst();
}
