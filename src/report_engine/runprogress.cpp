#include "runprogress.h"

#include "translations.h"
#include "utilities/dialogseam.h"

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
    if (m_clock.elapsed() < progressDelayMs())
        return true;
    const QString text = tr("Page %1 of %2").arg(done).arg(total);
    if (const std::optional<bool> stop
        = interceptProgress({QStringLiteral("RunProgress"), m_caption, text, done, total})) {
        m_cancelled = *stop;
        return !m_cancelled;
    }
    if (dialogsIntercepted())
        return true;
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
        m_window->setMaximum(qMax(1, total));
        m_window->show();
    }
    m_window->setMaximum(qMax(1, total));
    m_window->setLabelText(text);
    // A modal progress window lets the user press its button while it takes the value.
    m_window->setValue(qMin(done, qMax(1, total)));
    m_cancelled = m_window->wasCanceled();
    return !m_cancelled;
}

} // namespace report
