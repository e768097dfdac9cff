#pragma once

#include <QElapsedTimer>
#include <QString>
#include <memory>

class QProgressDialog;
class QWidget;

// The progress of a long output run (writing a PDF, printing): a window that appears once the run
// has taken half a second, shows the pages done of the pages laid out and has a "Zrušit" button.
// Runs without a user (an installed dialog interceptor) never show it; tests answer it through
// the progress seam (utilities/dialogseam.h).
namespace report {

class RunProgress
{
public:
    RunProgress(QString caption, QWidget *parent);
    ~RunProgress();

    // Told after each page; false once the user has stopped the run.
    bool advance(int done, int total);

private:
    QString m_caption;
    QWidget *m_parent;
    QElapsedTimer m_clock;
    std::unique_ptr<QProgressDialog> m_window;
    bool m_cancelled = false;
};

} // namespace report
