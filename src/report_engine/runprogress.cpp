#include "runprogress.h"

#include "translations.h"
#include "utilities/dialogseam.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace report {

RunProgress::RunProgress(QString caption, QWidget *parent)
    : m_caption(std::move(caption)), m_parent(parent)
{
    m_clock.start();
}

RunProgress::~RunProgress() = default;

bool RunProgress::advance(int done, int total)
{
    if (m_cancelled)
        return false;
    m_done = done;
    m_total = total;
    if (!tell(tr("Page %1 of %2").arg(done).arg(total)) || !m_window)
        return !m_cancelled;
    // A modal progress window lets the user press its button while it takes the value.
    m_window->setValue(qMin(done, qMax(1, total)));
    m_cancelled = m_window->wasCanceled();
    return !m_cancelled;
}

bool RunProgress::wait(const QString &text)
{
    if (m_cancelled)
        return false;
    tell(text);
    // The window is modal: input to the others waits, so nothing starts another run meanwhile.
    QCoreApplication::processEvents(m_window && m_window->isVisible()
                                        ? QEventLoop::AllEvents
                                        : QEventLoop::ExcludeUserInputEvents);
    if (m_window)
        m_cancelled = m_cancelled || m_window->wasCanceled();
    return !m_cancelled;
}

bool RunProgress::tell(const QString &text)
{
    if (m_clock.elapsed() < progressDelayMs())
        return false;
    if (const std::optional<bool> stop
        = interceptProgress({QStringLiteral("RunProgress"), m_caption, text, m_done, m_total})) {
        m_cancelled = *stop;
        return true;
    }
    if (dialogsIntercepted())
        return false;
    if (!m_window) {
        m_window = std::make_unique<QProgressDialog>(m_parent);
        m_window->setObjectName(QStringLiteral("RunProgress"));
        m_window->setWindowTitle(m_caption);
        m_window->setCancelButtonText(tr("Cancel"));
        // Other windows wait for the run; the run itself keeps going between the steps.
        m_window->setWindowModality(Qt::ApplicationModal);
        m_window->setMinimumDuration(0);
        m_window->setAutoClose(false);
        m_window->setAutoReset(false);
        m_window->show();
    }
    m_window->setMaximum(qMax(1, m_total));
    m_window->setLabelText(text);
    return true;
}

} // namespace report
