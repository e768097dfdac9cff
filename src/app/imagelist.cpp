/*
 * Maps image-list indexes to icons. A fixed table pairs each index with a desktop theme icon name
 * and a Qt standard pixmap. ImageListIcon searches that table, and ThemeIcon asks the theme first,
 * falling back to the current style's picture. An index the table lacks gives a null QIcon.
 */
#include "imagelist.h"

#include <QApplication>
#include <QStyle>

namespace {

// One row of the image table: the index callers ask for, the theme name tried first and the style
// picture used when the theme has none.
struct ImageEntry
{
    // The indexes are sparse (1, 2, 10 to 22, 25, 30, ...) and each appears once, so a lookup
    // matches at most one row.
    int index;
    const char *themeName;
    QStyle::StandardPixmap fallback;
};

// Desktop theme names first; Qt's own pictures where the theme has none.
constexpr ImageEntry images[] = {
    {1, "document-edit", QStyle::SP_FileDialogDetailedView},
    {2, "edit-delete", QStyle::SP_TrashIcon},
    {10, "view-filter", QStyle::SP_FileDialogContentsView},
    {11, "edit-clear", QStyle::SP_DialogResetButton},
    {12, "view-sort-ascending", QStyle::SP_ArrowDown},
    {13, "preferences-system", QStyle::SP_ComputerIcon},
    {14, "application-exit", QStyle::SP_DialogCloseButton},
    {15, "document-print", QStyle::SP_FileIcon},
    {16, "document-print-preview", QStyle::SP_FileDialogInfoView},
    {17, "edit-find", QStyle::SP_FileDialogContentsView},
    {18, "go-down", QStyle::SP_ArrowDown},
    {19, "go-up", QStyle::SP_ArrowUp},
    {20, "contact-new", QStyle::SP_DirHomeIcon},
    {21, "help-about", QStyle::SP_MessageBoxInformation},
    {22, "help-contents", QStyle::SP_DialogHelpButton},
    {25, "go-home", QStyle::SP_DirHomeIcon},
    {30, "user-info", QStyle::SP_DesktopIcon},
    {32, "document-properties", QStyle::SP_FileDialogInfoView},
    {38, "document-new", QStyle::SP_FileIcon},
    {39, "document-open", QStyle::SP_DialogOpenButton},
    {40, "document-open-recent", QStyle::SP_FileDialogListView},
    {41, "document-close", QStyle::SP_DialogCloseButton},
    {42, "document-import", QStyle::SP_ArrowLeft},
    {43, "document-export", QStyle::SP_ArrowRight},
    {48, "view-sort-descending", QStyle::SP_BrowserReload},
    {50, "edit-clear-all", QStyle::SP_DialogResetButton},
    {51, "x-office-address-book", QStyle::SP_FileDialogDetailedView},
};

} // namespace

QIcon ThemeIcon(const char *themeName, QStyle::StandardPixmap fallback)
{
    // The fallback icon is built on every call, even when the theme supplies the name, so an
    // application with a style must already exist.
    return QIcon::fromTheme(QLatin1String(themeName),
                            QApplication::style()->standardIcon(fallback));
}

QIcon ImageListIcon(int index)
{
    // A linear scan over the 27 rows, stopping at the first row with this index.
    for (const ImageEntry &e : images) {
        if (e.index == index)
            return ThemeIcon(e.themeName, e.fallback);
    }
    // An index without a row, such as 3 or 0, gives a null icon (isNull() is true).
    return QIcon();
}
