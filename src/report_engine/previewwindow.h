#pragma once

#include "document.h"

#include <QDialog>
#include <QPointer>
#include <QStyle>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class QTimer;
class QToolBar;
class QToolButton;

namespace report {

class PageView;

// The preview of a report: shows the first page at once and lays out the rest while the user
// looks at it. Pages, zoom, find, print and export to PDF; its size, position and zoom are kept in
// the engine settings file (section "Preview"). Its texts are English, translated by tr().
class PreviewWindow : public QDialog
{
    Q_OBJECT

public:
    enum class ZoomMode { WholePage, PageWidth, Percent };

    explicit PreviewWindow(PageProducer &producer, QWidget *parent = nullptr);
    ~PreviewWindow() override;

    const Document &document() const;
    bool isProducing() const;

    int currentPage() const { return m_page; } // 0-based
    void setCurrentPage(int index);

    ZoomMode zoomMode() const { return m_zoomMode; }
    // Screen pixels per millimetre now shown, relative to the real size (1 = 100 %).
    double zoomFactor() const;
    void setZoom(ZoomMode mode, double percent = 100);

    // Finds the next line containing `text` (ignoring case) after the last match, laying out
    // more pages if needed and continuing from the first page; highlights it and shows its page.
    bool findNext(const QString &text);

    // Text written as the creator of exported PDF files (default: the application's name).
    void setPdfCreator(const QString &creator) { m_pdfCreator = creator; }

    bool print();
    bool exportPdf(); // asks for the file through the save dialog

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    QToolButton *addButton(QToolBar *toolBar, const char *name, const char *text,
                           QStyle::StandardPixmap icon, const std::function<void()> &slot);
    void addZoomBox(QToolBar *toolBar);
    void addPageButtons(QToolBar *toolBar);
    void addFindBox(QToolBar *toolBar);
    void addShortcuts();
    void produceStep();
    void finishProducing();
    void updateControls();
    void updateView();
    void applyZoomText(const QString &text);
    void restoreSettings();
    void saveSettings();

    PageProducer &m_producer;
    bool m_exhausted = false; // the producer said it has no more pages
    int m_page = 0;
    ZoomMode m_zoomMode = ZoomMode::Percent;
    double m_percent = 100;
    struct Match
    {
        int page = -1, item = -1, line = -1;
    } m_match;
    QString m_matchText;
    QString m_pdfCreator;

    QTimer *m_producing = nullptr;
    QToolButton *m_first = nullptr;
    QToolButton *m_prior = nullptr;
    QToolButton *m_next = nullptr;
    QToolButton *m_last = nullptr;
    QSpinBox *m_pageNumber = nullptr;
    QLabel *m_pageCount = nullptr;
    QComboBox *m_zoom = nullptr;
    QLineEdit *m_findText = nullptr;
    QScrollArea *m_area = nullptr;
    PageView *m_view = nullptr;
    QLabel *m_status = nullptr;
};

// Shows the preview modally until the user closes it (the run mode "preview").
void showPreview(PageProducer &producer, QWidget *parent = nullptr);

} // namespace report
