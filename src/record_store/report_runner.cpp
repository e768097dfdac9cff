/*
 * Keeps one process-wide report runner pointer, null until SetReportRunner installs one, and
 * returns it.
 */
#include "report_runner.h"

namespace {
TReportRunner *&runnerInstance()
{
    // A function-local static, so the pointer starts null and the getter and setter share the same
    // slot.
    static TReportRunner *instance = nullptr;
    return instance;
}
} // namespace

TReportRunner *ReportRunner()
{
    return runnerInstance();
}

void SetReportRunner(TReportRunner *runner)
{
    runnerInstance() = runner;
}
