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
    // Told again and again while the run waits for something else (the print service taking a
    // job): says `text` and keeps the program's windows painted; false once the user has stopped
    // the run. Input reaches only the progress window (other windows get it after the run).
    bool wait(const QString &text);

private:
    // Asks the interceptor or shows the window; false where neither is due yet.
    bool tell(const QString &text);

    QString m_caption;
    QWidget *m_parent;
    QElapsedTimer m_clock;
    std::unique_ptr<QProgressDialog> m_window;
    bool m_cancelled = false;
    int m_done = 0;
    int m_total = 0;
};

} // namespace report
